// The real viewer in tmux as a terminal of today: it follows the window's size, draws on the
// alternate screen and gives the user's screen back, takes a bracketed paste at a prompt, and
// treats typed text as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "program_file.hpp"
#include "tmux_session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

constexpr int StatusLength = 73;  // in columns

class TerminalToday : public ::testing::Test {
 protected:
  std::string Program(const std::vector<std::string>& lines) {
    const std::string path = dir_.File("doc");
    WriteDocumentProgram(path, lines);
    return path;
  }
  // Waits until the pane has `rows` rows, its last one shows `last` and the one above it `above`
  // (trailing blanks aside): what tmux alone keeps of the old screen shows neither.
  static bool WaitForLastRows(TmuxSession& tmux, std::size_t rows, const std::string& above, const std::string& last) {
    for (int i = 0; i < 250; ++i) {
      const auto shown = tmux.Capture();
      if (shown.size() == rows && Trimmed(shown.back()) == Trimmed(last) &&
          (rows < 2 || Trimmed(shown[rows - 2]) == above)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static std::string Format(TmuxSession& tmux, const std::string& format) {
    return Trimmed(tmux.Tmux("display -p '" + format + "'"));
  }

  ScratchDir dir_;
};

TEST_F(TerminalToday, PageAndStatusLineFollowTheWindowWhileReadingAndAtAPrompt) {
  TmuxSession tmux(Program(NumberedLines(100)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));

  // Smaller: the status line is cut to 60 columns and stands on row 15.
  tmux.Tmux("resize-window -x 60 -y 15");
  ASSERT_TRUE(WaitForLastRows(tmux, 15, "Line 14", "↑  ↓  ←  →  PgUp  PgDn  End  Home  F:Find  A:Again  P:Print"));
  auto rows = tmux.Capture();
  for (int row = 0; row < 14; ++row) EXPECT_EQ(Trimmed(rows[static_cast<std::size_t>(row)]), "Line " + std::to_string(row + 1));

  // Down one line, then larger: the status line centred on 100 columns, on row 30.
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Line 15"));
  tmux.Tmux("resize-window -x 100 -y 30");
  const std::string centred = std::string((100 - StatusLength) / 2, ' ') + ShownKeyHelp;
  ASSERT_TRUE(WaitForLastRows(tmux, 30, "Line 30", centred));
  rows = tmux.Capture();
  EXPECT_EQ(rows.back().substr(0, centred.size()), centred);
  for (int row = 0; row < 29; ++row) EXPECT_EQ(Trimmed(rows[static_cast<std::size_t>(row)]), "Line " + std::to_string(row + 2));

  // One row: what fits; then back, with the page whole again.
  tmux.Tmux("resize-window -x 80 -y 1");
  ASSERT_TRUE(WaitForLastRows(tmux, 1, "", "Line 2"));
  tmux.Tmux("resize-window -x 80 -y 25");
  ASSERT_TRUE(WaitForLastRows(tmux, 25, "Line 25", "   " + ShownKeyHelp));

  // At a prompt: it moves to the new bottom row with its text and cursor.
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitFor("FIND:"));
  tmux.SendKeys({"-l", "line 40"});
  ASSERT_TRUE(tmux.WaitFor("FIND: line 40"));
  tmux.Tmux("resize-window -x 70 -y 20");
  ASSERT_TRUE(WaitForLastRows(tmux, 20, "Line 20", "FIND: line 40"));
  EXPECT_EQ(Format(tmux, "#{cursor_x},#{cursor_y}"), "13,19");
  tmux.SendKeys({"Enter"});
  // Found: TopLine is FoundLine - ScreenRows / 2; the status line is cut to 70 columns.
  ASSERT_TRUE(WaitForLastRows(tmux, 20, "Line 48", "↑  ↓  ←  →  PgUp  PgDn  End  Home  F:Find  A:Again  P:Print   ESC to e"));
  EXPECT_EQ(Trimmed(tmux.Capture()[10]), "Line 40");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalToday, TheScreenFromBeforeComesBackAndTheMouseIsNeverCaptured) {
  TmuxSession tmux("echo marker-before; " + Program(NumberedLines(100)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  EXPECT_EQ(Format(tmux, "#{alternate_on}"), "1");
  EXPECT_EQ(Format(tmux, "#{mouse_any_flag}"), "0");
  tmux.SendKeys({"PgDn", "Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(Format(tmux, "#{alternate_on}"), "0");
  const auto rows = tmux.Capture();
  EXPECT_EQ(Trimmed(rows[0]), "marker-before");
  EXPECT_EQ(Trimmed(rows[1]), "Working ...");
  for (std::size_t row = 2; row < rows.size(); ++row) EXPECT_EQ(Trimmed(rows[row]), "") << row;
  EXPECT_EQ(Format(tmux, "#{cursor_x},#{cursor_y}"), "0,2");
}

// Where the terminal has no alternate screen, the exit leaves the screen blank with the cursor at
// its top-left corner.
TEST_F(TerminalToday, WithoutAnAlternateScreenTheExitLeavesTheScreenBlank) {
  TmuxSession tmux("read go; " + Program(NumberedLines(100)));
  tmux.Tmux("set-option -w alternate-screen off");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  const auto rows = tmux.Capture();
  for (std::size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(Trimmed(rows[row]), "") << row;
  EXPECT_EQ(Format(tmux, "#{cursor_x},#{cursor_y}"), "0,0");
}

// Printed to the standard output while that is the terminal, the document lands on the normal
// screen, as glyphs, and is still there after the exit; the viewer's page comes back meanwhile.
TEST_F(TerminalToday, PrintedToTheTerminalTheDocumentStaysOnTheNormalScreen) {
  TmuxSession tmux(Program({"first printed line", "second \x1B[31mline"}));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"p"});
  ASSERT_TRUE(tmux.WaitFor("DEVICE: PRN"));
  tmux.SendKeys({"C-y", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  EXPECT_EQ(Format(tmux, "#{alternate_on}"), "1");
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "first printed line");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  const auto rows = tmux.Capture();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "first printed line"), rows.end());
  bool second = false;
  for (const std::string& row : rows) second = second || row.find("second ←[31mline") != std::string::npos;
  EXPECT_TRUE(second);
}

TEST_F(TerminalToday, APasteWithALineEndStaysInTheFindField) {
  std::vector<std::string> lines = NumberedLines(100);
  lines[59] = "the needlerest is here";
  TmuxSession tmux(Program(lines));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitFor("FIND:"));
  tmux.Tmux("set-buffer -b selfdoc " + ShellQuote("needle\nrest"));
  tmux.Tmux("paste-buffer -p -b selfdoc");
  ASSERT_TRUE(tmux.WaitFor("FIND: needlerest"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  EXPECT_EQ(Trimmed(tmux.Capture()[12]), "the needlerest is here");
  // Outside a prompt a paste is one key without a command: the page stays.
  tmux.Tmux("paste-buffer -p -b selfdoc");
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Line 72"));
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "Line 49");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalToday, ArrowLeftAndSectionSignTypedAreCharacters) {
  std::vector<std::string> lines = NumberedLines(100);
  lines[29] = "a section \x15 sign";
  TmuxSession tmux(Program(lines));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"-l", "←"});  // code page 437 0x1B, the character of Esc
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Line 25"));
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "Line 2");
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitFor("FIND:"));
  tmux.SendKeys({"-l", "§"});  // 0x15, the character of Ctrl-U
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("a section § sign"));
  EXPECT_EQ(Trimmed(tmux.Capture()[12]), "a section § sign");
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
}  // namespace selfdoc::testing
