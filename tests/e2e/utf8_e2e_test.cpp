// A UTF-8 document in a real terminal (tmux), for the stub of each target (cross-built ones under
// their emulator): a line of each script read back cell by cell, a crafted document that leaves
// the terminal as it was, and a terminal whose locale is not UTF-8.
#include <gtest/gtest.h>

#include <sstream>

#include "base/unicode.hpp"
#include "program_file.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

std::vector<std::string> MultiScriptLines() {
  std::istringstream text(ReadWholeFile(SELFDOC_SOURCE_DIR "/tests/data/multiscript.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The first `cols` columns of a UTF-8 line as a terminal shows them, without the blanks after.
std::string FirstColumns(std::string_view line, int cols) {
  std::size_t at = 0;
  for (int used = 0; at < line.size();) {
    const TextCharacter character = NextCharacter(line, at);
    if (used + character.width > cols) break;
    used += character.width;
    at += character.length;
  }
  return Trimmed(std::string(line.substr(0, at)));
}

class Utf8InTmux : public ::testing::TestWithParam<ViewerStub> {
 protected:
  void SetUp() override {
    if (!GetParam().missing.empty()) GTEST_SKIP() << GetParam().missing;
  }
  std::string Pack(const std::vector<std::string>& lines) {
    const std::string path = scratch_.File("doc-" + std::to_string(++counter_));
    WriteDocumentProgram(path, lines, GetParam(), TextEncoding::Utf8);
    return path;
  }
  std::string Run(const std::string& file) { return GetParam().Command(file); }

  ScratchDir scratch_;

 private:
  int counter_ = 0;
};

// Each script's line as stored, and the emoji lines with every character after an emoji in its
// column, however the terminal takes the emoji's width.
// Each script's line as stored, up to the window's 80 columns; on the lines of emoji, whose width
// terminals disagree on, every word after an emoji still there.
TEST_P(Utf8InTmux, EachScriptShowsAsStoredAndEmojiOverwriteNothing) {
  const std::vector<std::string> lines = MultiScriptLines();
  ASSERT_EQ(lines.size(), 9u);
  TmuxSession tmux(Run(Pack(lines)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = tmux.Capture();
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Trimmed(rows[i]), FirstColumns(lines[i], 80)) << "row " << i + 1;
  for (const char* word : {"支持", "内存溢出转换失败", "14.261ms"}) EXPECT_NE(rows[7].find(word), std::string::npos) << rows[7];
  for (const char* word : {"done,", "gem,", "thumbs up,", "flag,", "family"}) {
    EXPECT_NE(rows[8].find(word), std::string::npos) << rows[8];
  }
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

// ESC, CSI (7-bit and 8-bit), OSC and bytes that are not UTF-8: the screen holds only glyphs and
// U+FFFD, and afterwards the window's title, the terminal's modes and its settings are as they were.
TEST_P(Utf8InTmux, ACraftedDocumentChangesNothingOfTheTerminal) {
  const std::vector<std::string> lines = {"\x1B]0;pwned\x07", "\xC2\x9D" "2;pwned\xC2\x9C", "\x1B[?1049l\x1B[?25l\x1B[?1000h",
                                          "\xC2\x9B" "?7l\xC2\x9B" "4h", "\xFF\xC0\xAF\xED\xA0\x80z", "\x1B" "c"};
  const std::vector<std::string> shown = {"←]0;pwned•", "\uFFFD2;pwned\uFFFD", "←[?1049l←[?25l←[?1000h",
                                          "\uFFFD?7l\uFFFD4h", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz", "←c"};
  const std::string modes = "'#{pane_title} #{cursor_flag} #{insert_flag} #{wrap_flag} #{mouse_any_flag} #{alternate_on}'";
  const std::string before = scratch_.File("before"), after = scratch_.File("after");
  TmuxSession tmux("printf '\\033]2;untouched\\033\\\\'; stty -g > " + before + "; " + Run(Pack(lines)) +
                   "; stty -g > " + after + "; sleep 5");
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const std::string modesBefore = "untouched 1 0 1 0 0";
  const std::vector<std::string> rows = tmux.Capture();
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Trimmed(rows[i]), shown[i]) << "row " << i + 1;
  EXPECT_EQ(Trimmed(tmux.Tmux("display -p '#{pane_title} #{insert_flag} #{mouse_any_flag}'")), "untouched 0 0");
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Working"));
  EXPECT_EQ(Trimmed(tmux.Tmux("display -p " + modes)), modesBefore);
  EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(before));
}

// A terminal whose locale is not UTF-8 gets one ASCII form a column: a code page 437 glyph's
// stand-in, a letter without its marks, else "?", so that the rows stay in place.
TEST_P(Utf8InTmux, WithoutAUtf8LocaleEachColumnIsAnAsciiForm) {
  const std::vector<std::string> lines = {"Nối (các) TẬP_TIN", "Печать|", "中文|", "été ✓|"};
  TmuxSession tmux("LANG=C LC_ALL=C " + Run(Pack(lines)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = tmux.Capture();
  const std::vector<std::string> shown = {"Noi (cac) TAP_TIN", "??????|", "????|", "ete ?|"};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Trimmed(rows[i]), shown[i]) << "row " << i + 1;
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachTarget, Utf8InTmux, ::testing::ValuesIn(ViewerStubs()),
                         [](const auto& target) { return TargetName(target.param); });

}  // namespace
}  // namespace selfdoc::testing
