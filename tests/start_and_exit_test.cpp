// The viewer from start to exit: the first page, the status line, the key loop's beep rule,
// Ctrl-Break and the switch "/B".
#include <gtest/gtest.h>

#include "base/cp437.hpp"
#include "viewer/render.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

// More lines than the 24 document rows of the 25-row screen, so the first page is full and Down
// has somewhere to scroll.
DocumentFile ThirtyLines() { return DocumentFile{.lines = NumberedLines(30)}; }

TEST(StartAndExit, FirstPageStatusLineAndCleanExit) {
  const ViewerRun run = RunDocument(ThirtyLines(), {keys::Esc});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.backend->directConsole, "Working ...");
  const ScreenModel& page = run.ScreenBeforeKey(0);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(page, row), "Line " + std::to_string(row));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(page.At(row, col).attr, 0x1E);
  }
  EXPECT_EQ(page.RowText(25), "   " + std::string(StatusText) + "    ");
  EXPECT_EQ(page.At(25, 1).attr, 0x70);
  EXPECT_EQ(page.At(25, 80).attr, 0x70);
  EXPECT_FALSE(page.cursor.visible);
  EXPECT_TRUE(run.backend->tones.empty());

  // Exit: a blank screen in the start attribute, the cursor shown at the top-left corner.
  const ScreenModel& last = run.backend->screen;
  for (const Cell& cell : last.cells) EXPECT_EQ(cell, BlankCell(0x07));
  EXPECT_TRUE(last.cursor.visible);
  EXPECT_EQ(last.cursor.shape, CursorShape::Normal);
  EXPECT_EQ(last.cursor.row, 1);
  EXPECT_EQ(last.cursor.col, 1);
  EXPECT_TRUE(run.backend->restored);
}

TEST(StartAndExit, StatusTextIsTheKeyHelpOfTheCommandTable) {
  EXPECT_EQ(StatusText, "\x18  \x19  \x1B  \x1A  PgUp  PgDn  End  Home  F:Find  A:Again  P:Print   ESC to exit");
  EXPECT_EQ(StatusText.size(), 73u);
}

TEST(StartAndExit, StatusLineIsCentredOnEveryWidth) {
  const std::string text(StatusText);
  struct Case {
    int cols;
    std::string row;
  };
  // The left margin is half the spare columns, rounded down: 81 columns leave 8 and give 4 on each
  // side, 74 leave 1 and give none on the left. A screen narrower than the text shows its first
  // columns.
  for (const Case& c : {Case{80, "   " + text + "    "}, Case{81, "    " + text + "    "},
                        Case{74, text + " "}, Case{73, text}, Case{40, text.substr(0, 40)}}) {
    const ViewerRun run = RunDocument(ThirtyLines(), {keys::Esc}, {.cols = c.cols});
    EXPECT_EQ(run.ScreenBeforeKey(0).RowText(25), c.row) << c.cols << " columns";
  }
}

// Beeping and ending are separate decisions, as the last cases show: a key with character 27 ends
// the run even under another scan code, yet beeps when that scan code has no command. Scan code 1
// with character 0 is the opposite, silent and not ending the run.
TEST(StartAndExit, KeyLoopBeepsOnlyForKeysWithoutACommand) {
  struct Case {
    const char* name;
    KeyWord key;
    bool beeps;
    bool ends;
  };
  const Case cases[] = {
      {"Esc", keys::Esc, false, true},
      {"Alt-X", keys::AltX, false, true},
      {"x", Char('x'), false, false},
      {"X", Char('X'), false, false},
      {"Ctrl-X", Ctrl('x'), false, false},
      {"scan code 1 without character 27", MakeKey(scan::Esc, 0), false, false},
      {"q (unbound)", Char('q'), true, false},
      {"Ctrl-C", Ctrl('c'), true, false},
      {"F1", keys::F1, true, false},
      {"keypad 5", keys::Keypad5, true, false},
      {"Ctrl-PgDn", keys::CtrlPgDn, true, false},
      {"an unknown sequence", keys::Unknown, true, false},
      {"e acute typed", Char('\x82'), true, false},
      {"Ctrl-[ (scan 26, character 27)", Ctrl('['), true, true},
      {"character 27 from the keypad (scan 0)", MakeKey(0, EscChar), true, true},
  };
  for (const Case& c : cases) {
    const ViewerRun run = RunDocument(ThirtyLines(), {c.key, keys::Esc});
    EXPECT_EQ(run.exitCode, 0) << c.name;
    ASSERT_EQ(run.backend->tones.size(), c.beeps ? 1u : 0u) << c.name;
    if (c.beeps) {
      EXPECT_EQ(run.backend->tones[0].hertz, 1000);
      EXPECT_EQ(run.backend->tones[0].milliseconds, 25);
    }
    // If the key itself ended the run, the Esc behind it is still in the script; otherwise that
    // Esc was used up.
    EXPECT_EQ(run.backend->keys.size(), c.ends ? 1u : 0u) << c.name;
  }
}

// A burst of keys without a command (a paste that the terminal does not mark) rings one bell for
// each key, and nothing waits behind the bells: the burst and the Esc behind it are handled as
// they came, without the viewer waiting once more.
TEST(StartAndExit, BurstOfUnboundKeysRingsOneBellEachAndWaitsForNothing) {
  std::vector<KeyWord> burst(400, Char('q'));
  burst.push_back(keys::Esc);
  const ViewerRun run = RunScript(ThirtyLines(), ArrivingTogether(burst));
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.backend->tones.size(), 400u);
  for (const HeadlessPorts::Tone& tone : run.backend->tones) {
    EXPECT_EQ(tone.hertz, 1000);
    EXPECT_EQ(tone.milliseconds, 25);
  }
  // One screen is recorded per wait, so a single one proves that all 401 entries were read after
  // one wait.
  EXPECT_EQ(run.backend->screens.size(), 1u) << "the viewer waited again within the burst";
  EXPECT_TRUE(run.backend->keys.empty());
}

TEST(StartAndExit, LetterCommandsIgnoreCaseCtrlAndAlt) {
  // f, F, Ctrl-F and Alt-F all open the find prompt (scan code 33); Esc there closes only it.
  for (KeyWord find : {Char('f'), Char('F'), Ctrl('f'), Alt('f')}) {
    // The first Esc closes the prompt and the second ends the viewer; the empty script afterwards
    // shows that both were read.
    const ViewerRun run = RunDocument(ThirtyLines(), {find, keys::Esc, keys::Esc});
    EXPECT_EQ(RowText(run.ScreenBeforeKey(1), 25), "FIND:") << std::hex << find;
    EXPECT_TRUE(run.backend->keys.empty());
    EXPECT_TRUE(run.backend->tones.empty());
  }
}

TEST(StartAndExit, CtrlBreakBeepsRunsOnAndEndsWithCaretC) {
  const ViewerRun run = RunDocument(ThirtyLines(), {keys::Break, keys::Down, keys::Esc});
  // Esc ends this run too, but the earlier break makes the exit code 255 instead of 0 and adds ^C
  // to the console text.
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.backend->tones.size(), 1u);
  EXPECT_EQ(run.LastState().TopLine, 2);  // the viewer ran on
  EXPECT_EQ(run.backend->directConsole, "Working ...^C\r\n");
  EXPECT_TRUE(run.backend->restored);
}

TEST(StartAndExit, SwitchBSendsConsoleTextThroughTheSystemRoute) {
  struct Case {
    std::string tail;
    bool direct;
  };
  // The switch is found anywhere in the tail, in either case and with text around it, but slash
  // and letter must be adjacent: "/ B" does not count.
  for (const Case& c : {Case{"", true}, Case{"/b", false}, Case{"/B", false}, Case{"x/Bfoo", false},
                        Case{"-b / B", true}, Case{"/c", true}}) {
    const ViewerRun run = RunDocument(ThirtyLines(), {keys::Esc}, {.commandTail = c.tail});
    EXPECT_EQ(run.backend->directConsole, c.direct ? "Working ..." : "") << c.tail;
    EXPECT_EQ(run.backend->systemConsole, c.direct ? "" : "Working ...") << c.tail;
  }
}

TEST(StartAndExit, TypedAheadEscEndsRightAfterTheFirstPage) {
  const ViewerRun run = RunDocument(ThirtyLines(), {keys::Esc, keys::Down});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.backend->screens.size(), 1u);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), "Line 1");
  // Down is left over, so nothing after Esc was read.
  EXPECT_EQ(run.backend->keys.size(), 1u);
}

TEST(StartAndExit, ControlBytesOfTheDocumentStayCharacters) {
  const std::string line = "\x1B[31m\x07\x1B]0;x\x07\x9B" "2J\x0D\x0A\x09";
  const ViewerRun run = RunDocument(DocumentFile{.lines = {line}}, {keys::Esc});
  const ScreenModel& page = run.ScreenBeforeKey(0);
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(page.At(1, static_cast<int>(i) + 1).Text(), GlyphUtf8(static_cast<uint8_t>(line[i]))) << i;
  }
}

TEST(StartAndExit, MonochromeScreenMapsTheDocumentColours) {
  // Neither colour is one of the monochrome pair: 0x0A becomes 0x07 and 0x20 becomes 0x70.
  const ViewerRun run = RunDocument(DocumentFile{.bodyAttr = 0x0A, .barAttr = 0x20, .lines = {"a"}},
                                    {Char('f'), keys::Esc, keys::Esc}, {.monochrome = true});
  EXPECT_EQ(run.ScreenBeforeKey(0).At(1, 1).attr, 0x07);
  EXPECT_EQ(run.ScreenBeforeKey(0).At(25, 1).attr, 0x70);
  // The prompt row, prompt and field alike, is in the mapped bar colour too.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(run.ScreenBeforeKey(1).At(25, col).attr, 0x70);
}

}  // namespace
}  // namespace selfdoc::testing
