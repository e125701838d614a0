// Terminals at the edges: none, one that cannot place its cursor, two rows, more than 255 columns,
// a locale without UTF-8; and a document holding every byte value, which must reach the terminal
// only as glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/cp437.hpp"
#include "program_file.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

// The columns a UTF-8 text takes, one for each character.
int Columns(const std::string& text) {
  int columns = 0;
  for (const char c : text) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return columns;
}

class OddTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDocumentProgram(program_, {"Line 1", "Line 2", "Line 3"}); }

  ScratchDir dir_;
  const std::string program_ = dir_.File("doc");
};

TEST_F(OddTerminalTest, DumbTerminalIsRefusedWithAMessage) {
  const std::string errors = dir_.File("stderr");
  TmuxSession pane(ShellQuote(program_) + " 2> " + ShellQuote(errors), 80, 25, {"TERM=dumb"});
  EXPECT_NE(pane.WaitForExit(), 0);
  EXPECT_NE(ReadWholeFile(errors).find("cannot place its cursor"), std::string::npos) << ReadWholeFile(errors);
}

TEST_F(OddTerminalTest, NoTerminalIsRefusedWithAMessage) {
  const std::string errors = dir_.File("stderr");
  const std::string status = RunCommand("env TERM=xterm-256color setsid -w timeout 10 " + ShellQuote(program_) +
                                        " < /dev/null > /dev/null 2> " + ShellQuote(errors) + "; echo $?");
  EXPECT_NE(std::stoi(status), 0);
  EXPECT_NE(ReadWholeFile(errors).find("no terminal"), std::string::npos) << ReadWholeFile(errors);
}

TEST_F(OddTerminalTest, TwoRowsShowOneDocumentRowAndTheStatusRow) {
  TmuxSession pane(program_, 80, 2);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  EXPECT_EQ(Trimmed(pane.Capture().at(0)), "Line 1");
  pane.SendKeys({"Down"});
  EXPECT_TRUE(pane.WaitFor("Line 2"));
  EXPECT_EQ(Trimmed(pane.Capture().at(0)), "Line 2");
  pane.SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 0);
}

TEST_F(OddTerminalTest, WiderThan255ColumnsUses255) {
  std::string line;
  while (line.size() < 300) line += "0123456789";
  WriteDocumentProgram(program_, {line});
  TmuxSession pane(program_, 300, 25);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(Trimmed(rows.at(0)), line.substr(0, 255));
  // The status line is centred in the 255 columns: as many blanks before it as after it there.
  const std::string status = Trimmed(rows.at(24));
  const int before = static_cast<int>(status.find_first_not_of(' '));
  const int after = 255 - Columns(status);
  EXPECT_LE(std::abs(before - after), 1) << status;
}

TEST_F(OddTerminalTest, LocaleWithoutUtf8ShowsAsciiStandIns) {
  WriteDocumentProgram(program_, {"\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"});
  TmuxSession pane(program_, 80, 25, {"LANG=C", "LC_ALL=C"});
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(Trimmed(rows.at(0)), "+-+");
  EXPECT_EQ(Trimmed(rows.at(1)), "| |");
  EXPECT_EQ(Trimmed(rows.at(2)), "+-+");
  for (const std::string& row : rows) {
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](char c) { return c >= ' ' && c <= '~'; })) << row;
  }
}

// Every byte but NUL, in rows of 51, then escape sequences that would change the terminal if they
// reached it raw: a new window title, an erased screen, a full reset.
TEST_F(OddTerminalTest, EveryByteValueShowsAsItsGlyphAndChangesNothing) {
  std::vector<std::string> lines;
  for (int first = 1; first < 256; first += 51) {
    std::string line;
    for (int byte = first; byte < first + 51; ++byte) line += static_cast<char>(byte);
    lines.push_back(line);
  }
  lines.insert(lines.end(), {"\x1B]0;title\x07", "\x1B[2J", "\x1B" "c"});
  WriteDocumentProgram(program_, lines);

  const std::string before = dir_.File("before"), after = dir_.File("after");
  TmuxSession pane("printf '\\033]2;untouched\\033\\\\'; stty -g > " + before + "; " + ShellQuote(program_) +
                   "; stty -g > " + after);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string glyphs;
    for (const char byte : lines[i]) glyphs += GlyphUtf8(static_cast<uint8_t>(byte));
    EXPECT_EQ(Trimmed(rows.at(i)), Trimmed(glyphs)) << "row " << i + 1;
  }
  EXPECT_EQ(Trimmed(pane.Tmux("display -p '#{pane_title}'")), "untouched");
  pane.SendKeys({"Escape"});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(before));
  EXPECT_EQ(Trimmed(pane.Tmux("display -p '#{pane_title}'")), "untouched");
}

}  // namespace
}  // namespace selfdoc::testing
