// Lines and limits: --wrap, tabs, the longest line and the most data a document holds, and the
// lines that reach further than the viewer scrolls.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pack/lines.hpp"
#include "pack/pack_error.hpp"
#include "pack/wrap.hpp"
#include "pack_sinks.hpp"

namespace selfdoc {
namespace {

using Texts = std::vector<std::string>;

// One line of text gives at least one stored line, so an empty line wraps to one empty line.
struct WrapCase {
  std::string line;
  int width;
  Texts wrapped;
};

TEST(WrapLine, BreaksAtBlanksKeepingTheIndentationAndCutsOnlyWordsLongerThanTheirRoom) {
  const std::string blanks12(12, ' ');
  const WrapCase cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"abcde fgh", 5, {"abcde", "fgh"}},
      {"abc    def  ", 5, {"abc", "def  "}},
      {"abc          ", 5, {"abc"}},
      {"    alpha beta gamma delta", 16, {"    alpha beta", "    gamma delta"}},
      {"        alpha beta gamma", 16, {"        alpha", "beta gamma"}},
      {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
      {"  abcdefghij", 6, {"  abcd", "  efgh", "  ij"}},
      {blanks12 + "word", 8, {"        ", "word"}},
      // A word too long for the room beside a deep indentation moves to the continuation line,
      // which has the whole width, when it fits there; one longer than the width is cut.
      {"      abcdefgh ijk", 10, {"      ", "abcdefgh", "ijk"}},
      {"      abcdefghij", 10, {"      ", "abcdefghij"}},
      {"      abcdefghijk", 10, {"      abcd", "efghijk"}},
      {"   abcdefgh ij", 10, {"   abcdefg", "   h ij"}},
      {"a b", 1, {"a", "b"}},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(WrapLine(c.line, c.width), c.wrapped) << "'" << c.line << "' at " << c.width;
    // Handed over a character at a time, the line breaks the same.
    testing::RecordedLines out;
    LineWrapper wrapper(c.width, out);
    for (const char character : c.line) wrapper.Append(std::string_view(&character, 1), 1);
    wrapper.EndLine();
    EXPECT_EQ(out.lines, c.wrapped) << "'" << c.line << "' at " << c.width << ", a character at a time";
  }
}

// In UTF-8 the widths are columns, a wide character two; text without blanks breaks between
// ideographs, never before closing punctuation nor after opening punctuation.
TEST(WrapLine, InUtf8CountsColumnsAndBreaksBetweenIdeographs) {
  const WrapCase cases[] = {
      {"中文中文中文中文", 10, {"中文中文中", "文中文"}},
      {"这是一个句子。下一句", 12, {"这是一个句", "子。下一句"}},
      {"他说「你好」", 6, {"他说", "「你", "好」"}},
      {"ファイル（複数可）の内容", 10, {"ファイル", "（複数可）", "の内容"}},
      {"abc 中文中文", 6, {"abc 中", "文中文"}},
      {"naïve café déjà vu", 10, {"naïve café", "déjà vu"}},
      {"  中文中文中文", 8, {"  中文中", "  文中文"}},
      {"中a", 1, {"中", "a"}},
      {"Chinese (中文), English", 15, {"Chinese (中文),", "English"}},
      {"Chinese (中文), English", 14, {"Chinese (中", "文), English"}},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(WrapLine(c.line, c.width, true), c.wrapped) << "'" << c.line << "' at " << c.width;
  }
}

// The refusal of handing `take` the Lines stage, or "" when it takes it.
std::string Refusal(const LayoutOptions& options, const std::function<void(Lines&)>& take) {
  testing::RecordedLines out;
  Lines lines(options, out, "in.txt");
  try {
    // No EndLine is added here, so a case that merely appends text shows that the limit is checked
    // before the line ends.
    take(lines);
  } catch (const PackError& error) {
    return error.what();
  }
  return "";
}

TEST(Lines, ExpandsTabsToTheStopsOfTheStoredLine) {
  struct Case {
    int tabWidth;
    Texts lines;
  };
  // The three lines have a tab after one character, after two and at the start. Stops of 8
  // therefore add 7, 6 and 8 blanks, and stops of 4 add 3, 2 and 4. A width of 0 keeps the tab as
  // a character.
  for (const Case& c : {Case{8, {"a       b", "--      x", "        "}}, Case{4, {"a   b", "--  x", "    "}},
                        Case{0, {"a\tb", "--\tx", "\t"}}}) {
    testing::RecordedLines out;
    Lines lines({.tabWidth = c.tabWidth}, out, "in.txt");
    lines.AppendText("a", {1, 1});
    lines.AppendTab({1, 2});
    lines.AppendText("b", {1, 3});
    lines.EndLine({1, 4});
    // The form takes one column of the input but two of the stored line. The tab comes from 2:2,
    // yet its stop is counted from the two stored characters.
    lines.AppendForm("--", {2, 1});
    lines.AppendTab({2, 2});
    lines.AppendText("x", {2, 3});
    lines.EndLine({2, 4});
    lines.AppendTab({3, 1});
    lines.EndLine({3, 2});
    EXPECT_EQ(out.lines, c.lines) << "tabs of " << c.tabWidth;
  }
}

TEST(Lines, RefusesPastTheLongestLine) {
  const std::string tooLong = "line longer than 65,534 characters; --wrap breaks long lines";
  const std::string x65533(65533, 'x');
  EXPECT_EQ(Refusal({}, [&](Lines& lines) { lines.AppendText(x65533 + "x", {1, 1}); }), "");
  EXPECT_EQ(Refusal({}, [&](Lines& lines) { lines.AppendText(x65533 + "xx", {1, 1}); }), "in.txt:1:65535: " + tooLong);
  EXPECT_EQ(Refusal({}, [&](Lines& lines) {
              lines.AppendText(x65533, {2, 1});
              lines.AppendForm("--", {2, 65534});
            }),
            "in.txt:2:65534: " + tooLong);
  EXPECT_EQ(Refusal({}, [&](Lines& lines) {
              lines.AppendText(std::string(65531, 'x'), {1, 1});
              lines.AppendTab({1, 65532});
            }),
            "in.txt:1:65532: " + tooLong);
  // With --wrap no line is too long.
  EXPECT_EQ(Refusal({.wrapWidth = 80}, [&](Lines& lines) { lines.AppendText(x65533 + " " + x65533, {1, 1}); }), "");
}

// 32,768 lines of 65,534 characters, each with its end, are 2,147,450,880 bytes: a line of 32,766
// characters more fills the 2,147,483,647 bytes a document holds, and the line after it is refused
// at its input line.
TEST(Lines, RefusesPastTheMostDataAtTheInputLineThatReachedIt) {
  struct CountedLines : DocumentSink {
    void Line(std::string_view) override { ++count; }
    uint64_t UseUtf8() override { return 0; }
    int count = 0;
  } out;
  Lines lines({}, out, "in.txt");
  const std::string longest(65534, 'x');
  int line = 1;
  for (; line <= 32768; ++line) {
    lines.AppendText(longest, {line, 1});
    lines.EndLine({line, 65535});
  }
  lines.AppendText(std::string(32766, 'y'), {line, 1});
  lines.EndLine({line, 32767});
  EXPECT_EQ(out.count, 32769);
  ++line;
  std::string refusal;
  try {
    lines.EndLine({line, 1});
  } catch (const PackError& error) {
    refusal = error.what();
  }
  EXPECT_EQ(refusal, "in.txt:32770:1: more than 2,147,483,647 bytes of stored lines (each line's characters and its "
                     "end), the most a document holds; split the text");
  EXPECT_EQ(out.count, 32769);
}

TEST(Lines, NotesTheLinesWithTextBeyondWhatTheViewerScrollsTo) {
  testing::RecordedLines out;
  Lines lines({}, out, "in.txt");
  // 254 is the furthest character the viewer can bring into view at 80 columns: first column 175
  // and 79 more.
  const std::string last(254, 'x');
  const std::vector<std::string> texts = {last, last + "y", last + "   ", "short", last + " y", last + "y",
                                          last + "y", last + "y", last + "y"};
  for (int line = 1; line <= static_cast<int>(texts.size()); ++line) {
    lines.AppendText(texts[static_cast<std::size_t>(line - 1)], {line, 1});
    lines.EndLine({line, 300});
  }
  EXPECT_EQ(lines.Reach().lines, 6);
  // The warning lists five line numbers and gives the rest as a number: 6 - 5 = 1 more.
  EXPECT_EQ(ReachWarning(lines.Reach(), "in.txt"),
            "in.txt: 6 lines have text beyond character 254, further than the viewer scrolls (lines 2, 5, 6, 7, 8 and "
            "1 more); --wrap breaks long lines");
  EXPECT_EQ(ReachWarning({1, {3}}, "in.txt"),
            "in.txt: 1 line has text beyond character 254, further than the viewer scrolls (line 3); --wrap breaks "
            "long lines");
  EXPECT_EQ(ReachWarning({}, "in.txt"), "");
}

// Turning UTF-8, the line so far, the wrapper's text and the lines written so far become UTF-8,
// and tabs keep going to the stops of the columns.
TEST(Lines, TurnUtf8WithTheTextTheyHold) {
  for (const std::optional<int> wrap : {std::optional<int>(), std::optional<int>(8)}) {
    testing::RecordedLines out;
    Lines lines({.wrapWidth = wrap}, out, "in.txt");
    lines.AppendText("\xC4\x82", {1, 1});
    lines.EndLine({1, 3});
    lines.AppendText("\xC9\xCD", {2, 1});
    lines.UseUtf8({2, 3});
    lines.AppendForm("\u4E2D", {2, 3});
    lines.AppendTab({2, 4});
    lines.AppendText("x", {2, 5});
    lines.EndLine({2, 6});
    const std::vector<std::string> expected =
        wrap ? Texts{"\u2500\u00E9", "\u2554\u2550\u4E2D", "x"} : Texts{"\u2500\u00E9", "\u2554\u2550\u4E2D    x"};
    EXPECT_EQ(out.lines, expected) << (wrap ? "with --wrap" : "without");
  }
}

}  // namespace
}  // namespace selfdoc
