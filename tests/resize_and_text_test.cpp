// The window changes size, and text arrives typed or pasted: the layout after a resize, while
// reading and at a prompt, and the rules that keep text from acting as keys.
#include <gtest/gtest.h>

#include "base/fold.hpp"
#include "viewer/render.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const KeyWord F = Char('f');

std::vector<ScriptedInput> Script(std::initializer_list<std::vector<ScriptedInput>> parts) {
  std::vector<ScriptedInput> script;
  for (const auto& part : parts) script.insert(script.end(), part.begin(), part.end());
  return script;
}

std::vector<ScriptedInput> Keys(const std::vector<KeyWord>& keys) { return {keys.begin(), keys.end()}; }

// The status line as DrawStatusLine centres it on `cols` columns.
std::string StatusRow(int cols) {
  const std::string text(StatusText);
  if (cols <= static_cast<int>(text.size())) return text.substr(0, static_cast<std::size_t>(cols));
  const std::size_t left = (static_cast<std::size_t>(cols) - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(static_cast<std::size_t>(cols) - text.size() - left, ' ');
}

struct ResizeCase {
  const char* name;
  std::vector<ScriptedInput> before;  // keys before the resize, on 25 x 80
  int rows, cols;                     // the new size
  int topLine, firstCol;              // after it
};

TEST(Resize, PageAndStatusLineAreLaidOutAgainAtTheNewSize) {
  std::vector<std::string> lines = NumberedLines(100);
  lines[89] = "far " + DigitLine(300);
  const ResizeCase cases[] = {
      {"taller at the end: TopLine comes back to the new LastTopLine", {keys::End}, 40, 80, 62, 1},
      {"shorter at the end: TopLine stays", {keys::End}, 10, 80, 77, 1},
      {"smaller from the top: both stay", {keys::Down, keys::Right}, 10, 40, 2, 2},
      {"wider than FirstCol allows: clamped", Keys(std::vector<KeyWord>(200, keys::Right)), 25, 120, 1, 135},
      {"255 columns: FirstCol 1", {keys::Right}, 25, 255, 1, 1},
      {"two rows: one document row", {keys::PgDn}, 2, 80, 25, 1},
      {"past LastTopLine after a search: stays", Script({{F}, Keys(Typed("line 99")), {keys::Enter}}), 25, 60, 87, 1},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewerRun run =
        RunScript(DocumentFile{.lines = lines}, Script({c.before, {ResizeTo(c.rows, c.cols), keys::Esc}}));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.LastState().TopLine, c.topLine);
    EXPECT_EQ(run.LastState().FirstCol, c.firstCol);
    const ScreenModel& screen = run.LastScreen();
    ASSERT_EQ(screen.rows, c.rows);
    ASSERT_EQ(screen.cols, c.cols);
    for (int row = 1; row < c.rows; ++row) {
      const int line = c.topLine + row - 1;
      const std::string text = line <= 100 ? lines[static_cast<std::size_t>(line - 1)] : "";
      const std::string shown = text.size() >= static_cast<std::size_t>(c.firstCol) ? text.substr(static_cast<std::size_t>(c.firstCol - 1)) : "";
      EXPECT_EQ(RowText(screen, row), shown.substr(0, static_cast<std::size_t>(c.cols))) << "row " << row;
    }
    EXPECT_EQ(screen.RowText(c.rows), StatusRow(c.cols));
    EXPECT_EQ(screen.At(c.rows, 1).attr, 0x70);
  }
}

TEST(Resize, MovesUseTheNewSizeAndTheWindowGrowsBackFromTwoRows) {
  const ViewerRun run = RunScript(DocumentFile{.lines = NumberedLines(100)},
                                  {ResizeTo(2, 80), keys::Down, keys::PgDn, ResizeTo(25, 80), keys::End, keys::Esc});
  EXPECT_EQ(run.states[2].TopLine, 2);   // Down
  EXPECT_EQ(run.states[3].TopLine, 3);   // a page is one row
  EXPECT_EQ(RowText(run.ScreenBeforeKey(3), 1), "Line 3");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(4), 24), "Line 26");
  EXPECT_EQ(run.states[5].TopLine, 77);  // End for 25 rows again
  EXPECT_EQ(run.LastScreen().RowText(25), StatusRow(80));
}

TEST(Resize, PromptMovesToTheNewBottomRowWithItsTextAndCursor) {
  const ViewerRun run = RunScript(
      DocumentFile{.lines = NumberedLines(100)},
      Script({{F}, Keys(Typed("line 5")), {keys::Left, ResizeTo(30, 60), ResizeTo(12, 9), ResizeTo(30, 60)},
              {keys::Enter, keys::Esc}}));
  ASSERT_EQ(run.exitCode, 0);
  const std::size_t afterLeft = 8;  // F, six letters, Left: the screen when the first resize is read
  const ScreenModel& taller = run.ScreenBeforeKey(afterLeft + 1);
  EXPECT_EQ(RowText(taller, 30), "FIND: line 5");
  EXPECT_EQ(RowText(taller, 29), "Line 29");  // the page behind at the new size
  EXPECT_TRUE(taller.cursor.visible);
  EXPECT_EQ(taller.cursor.row, 30);
  EXPECT_EQ(taller.cursor.col, 12);  // still before the last character
  for (int col = 1; col <= 60; ++col) EXPECT_EQ(taller.At(30, col).attr, 0x70);
  // Nine columns leave a field of three: it scrolls to keep the cursor inside.
  const ScreenModel& narrow = run.ScreenBeforeKey(afterLeft + 2);
  EXPECT_EQ(narrow.RowText(12).substr(0, 6), "FIND: ");
  EXPECT_EQ(narrow.cursor.row, 12);
  EXPECT_GE(narrow.cursor.col, 7);
  EXPECT_LE(narrow.cursor.col, 9);
  // The text was kept whole: Enter searches for it, and the match is centred on 30 rows.
  EXPECT_EQ(run.LastState().SearchText, "LINE 5");
  EXPECT_EQ(run.LastState().FoundLine, 5);
  EXPECT_EQ(run.LastScreen().RowText(30), StatusRow(60));
}

// The characters whose code page 437 glyphs are in the control range: ←, § and ¶ are stored as
// ESC, Ctrl-U and Ctrl-T.
TEST(TypedText, ControlRangeCharactersAreTextInTheKeyLoopAndAtThePrompt) {
  const char32_t ArrowLeft = U'←', Section = U'§', Pilcrow = U'¶';
  // In the key loop a character runs no command: it beeps, and the arrow does not end the viewer.
  const ViewerRun reading = RunScript(DocumentFile{.lines = NumberedLines(30)},
                                      {KeyEvent::Typed(ArrowLeft), KeyEvent::Typed(Section), keys::Down, keys::Esc});
  EXPECT_EQ(reading.exitCode, 0);
  EXPECT_EQ(reading.backend->tones.size(), 2u);
  EXPECT_EQ(reading.LastState().TopLine, 2);

  // At the prompt each is inserted; the Ctrl key with the same code still deletes a word.
  const ViewerRun prompt = RunScript(
      DocumentFile{.lines = {"a"}},
      Script({{F, KeyEvent::Typed(Section), KeyEvent::Typed(ArrowLeft)}, Keys(Typed("ab")),
              {keys::Home, KeyEvent::Typed(Pilcrow), keys::Enter, F, keys::Home, Ctrl('t'), keys::Enter, keys::Esc}}));
  EXPECT_EQ(prompt.states[8].SearchText, FoldUpper("\x14\x15\x1B" "ab"));
  EXPECT_EQ(prompt.LastState().SearchText, "");  // Ctrl-T took the one word
  EXPECT_TRUE(prompt.backend->tones.empty());
}

TEST(Paste, AtThePromptItsTextIsInsertedUpToTheMaximumAndElsewhereItIsOneBeep) {
  const ViewerRun run = RunScript(DocumentFile{.lines = NumberedLines(30)},
                                  {KeyEvent::Pasted("line 7"), F, keys::Right, KeyEvent::Pasted("Line §2"),
                                   keys::Enter, F, KeyEvent::Pasted(std::string(40, 'x')), keys::Enter, keys::Esc},
                                  {.cols = 20});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.backend->tones.size(), 1u);  // the paste outside a prompt
  EXPECT_EQ(run.states[1].TopLine, 1);       // and it did nothing else
  // Right kept the old text (empty here); the paste went in after the cursor.
  EXPECT_EQ(run.states[5].SearchText, FoldUpper("Line \x15" "2"));
  // A paste as the first key replaces the old text, and stops at ScreenCols - 6 characters.
  EXPECT_EQ(run.LastState().SearchText, std::string(14, 'X'));
}

}  // namespace
}  // namespace selfdoc::testing
