// The controls of real files: line ends, page breaks, escape sequences and overstrikes, and the
// line ends of code page 437 input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/controls.hpp"
#include "pack/pack_error.hpp"
#include "pack_sinks.hpp"
#include "scratch_dir.hpp"
#include "tmux_session.hpp"

namespace selfdoc {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// The lines that `text` becomes, handed over in pieces of about `size` bytes.
testing::RecordedText Controlled(std::string_view text, std::size_t size) {
  testing::RecordedText out;
  // The name given here is the one that refusals begin with.
  Controls controls(out, "in.txt");
  for (const std::string_view piece : testing::InPieces(text, size)) controls.Take(piece);
  // Until Finish, more text could still come. It settles what has been left open, such as a last
  // line without a line end or a trailing CR that an LF might have followed.
  controls.Finish();
  return out;
}

// The lines are given without their line ends, so "a\n" is one line and the empty text none.
struct Case {
  const char* label;
  std::string text;
  Lines lines;
};

TEST(Controls, MakesTheLinesOfRealFilesInPiecesOfAnySize) {
  const Case cases[] = {
      {"LF, CR LF, a last line without a line end", "one\r\ntwo\n\nthree", {"one", "two", "", "three"}},
      {"CR alone where the first line end is a CR", "old\rmac\r\rfile\r\n", {"old", "mac", "", "file"}},
      {"a lone CR after LF line ends goes on as a control", "x\na\rb\n", {"x", "a\rb"}},
      {"no line at all", "", {}},

      {"a form feed ends a line of text", "page one\fpage two\n", {"page one", "page two"}},
      {"a line of form feeds alone is one empty line", "a\n\f\nb\n\f\f\n", {"a", "", "b", ""}},
      {"a form feed at the end of a line adds no line", "end\f\nnext\n", {"end", "next"}},
      {"form feeds before text", "\f\fhead\n", {"head"}},
      {"the last line a form feed", "text\f", {"text"}},

      {"SGR", "\x1B[1;31mred\x1B[0m \x1B[38;5;208mamber\x1B[m\n", {"red amber"}},
      {"OSC ended by BEL and by ST", "\x1B]0;title\x07" "a\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\\n", {"alink"}},
      {"two-byte sequences and character sets", "\x1B" "7a\x1B" "8\x1B(Bb\x1B=c\n", {"abc"}},
      {"DCS", "\x1BPq#0;2;0;0;0\x1B\\done\n", {"done"}},
      {"an ESC inside a string begins a sequence", "\x1B]0;t\x1B[1mx\n", {"x"}},
      {"an ESC that begins no sequence is a control", "a\x1B\nb\x1B\x7F", {"a\x1B", "b\x1B\x7F"}},
      {"a sequence broken off by a line end", "a\x1B[12\nb\x1B]0;no end\nc\n", {"a", "b", "c"}},
      {"only a sequence on the last line", "a\n\x1B[0m", {"a", ""}},
      {"the 8-bit CSI", "a\u009B31mb\u009B0m\n", {"ab"}},
      {"the 8-bit OSC ended by BEL and by the 8-bit ST", "\u009D0;title\x07" "a\u009D8;;http://x\u009Clink\n", {"alink"}},
      {"the 8-bit DCS, and an ESC ST", "\u0090q#0;2\u009Cdo\u0090x\x1B\\ne\n", {"done"}},
      {"another 8-bit control goes on as text", "a\u0085b\u009Cc\n", {"a\u0085b\u009Cc"}},
      {"overstrikes and line ends", "a\b\nb\bc\rd\r\n", {"a", "c\rd"}},
  };
  for (const Case& c : cases) {
    const testing::RecordedText whole = Controlled(c.text, 1 << 16);
    EXPECT_EQ(whole.Texts(), c.lines) << c.label;
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      const testing::RecordedText cut = Controlled(c.text, size);
      EXPECT_EQ(cut.Texts(), c.lines) << c.label << ", pieces of " << size;
      ASSERT_EQ(cut.lines.size(), whole.lines.size()) << c.label;
      for (std::size_t line = 0; line < cut.lines.size(); ++line) {
        EXPECT_EQ(cut.lines[line].pieces, whole.lines[line].pieces) << c.label << ", pieces of " << size;
      }
    }
  }
}

// Overstrikes as col -b resolves them (OverstrikesAreColBs holds them against col -b itself), and
// where this stage keeps more than col -b does: an underscore underlines the letter it is struck
// over, wherever it stands, and a combining mark stays with its letter (col -b writes a mark over
// the letter, or drops it).
struct Overstrike {
  const char* label;
  std::string text;  // one line, without its line end
  std::string line;
  bool asColB;
};
const Overstrike Overstrikes[] = {
    {"bold", "N\bNA\bAM\bME\bE", "NAME", true},
    {"underlined, the underscore first", "_\bu_\bs", "us", true},
    {"underlined, the underscore last", "e\b_r", "er", false},
    {"the later character stands", "a\bb", "b", true},
    {"a word struck over a word", "abc\b\b\bABC", "ABC", true},
    {"back to the middle of a word", "abcd\b\bX", "abXd", true},
    {"back over part of the line, and on", "ab\b\b\bXY", "XY", true},
    {"further back than the line's start", "x\b\b\by", "y", true},
    {"a backspace with nothing after it", "a\b", "a", true},
    {"backspaces with nothing after them", "ab\b\b", "ab", true},
    {"a backspace at the line's start", "\bx", "x", true},
    {"chained overstrikes", "_\bX\bX!", "X!", true},
    {"a letter with its accent struck over itself", "\u00E9\b\u00E9", "\u00E9", true},
    {"a combining mark after the backspace stays with its letter", "e\b\u0301", "e\u0301", false},
    {"a letter and its combining mark struck over themselves", "e\u0301\be\u0301x", "e\u0301x", false},
    {"a mark after a letter struck over", "a\be\u0301", "e\u0301", false},
    {"backspaces reach back 256 characters", std::string(300, 'x') + std::string(300, '\b') + "Y",
     std::string(44, 'x') + "Y" + std::string(255, 'x'), false},
};

TEST(Controls, ResolvesOverstrikesInPiecesOfAnySize) {
  for (const Overstrike& overstrike : Overstrikes) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      EXPECT_EQ(Controlled(overstrike.text + "\n", size).Texts(), Lines{overstrike.line})
          << overstrike.label << ", pieces of " << size;
    }
  }
}

TEST(Controls, OverstrikesAreColBs) {
  if (testing::RunCommand("command -v col").empty()) GTEST_SKIP() << "no col (bsdextrautils)";
  testing::ScratchDir dir;
  for (const Overstrike& overstrike : Overstrikes) {
    if (!overstrike.asColB) continue;
    testing::WriteWholeFile(dir.File("in"), overstrike.text + "\n");
    EXPECT_EQ(testing::RunCommand("LC_ALL=C.UTF-8 col -b < " + testing::ShellQuote(dir.File("in"))),
              overstrike.line + "\n")
        << overstrike.label;
  }
}

TEST(Controls, TextKeepsItsPlaceInTheInput) {
  const testing::RecordedText out = Controlled(
      "\x1B[1mbold\x1B[0m \u2014 x\n"
      "ab\bb c\f page\n"
      "\r",
      1 << 16);
  ASSERT_EQ(out.lines.size(), 4u);
  // The first sequence takes columns 1 to 4, so "bold" starts at 5. The reset takes 9 to 12, and
  // the rest starts at 13. The dash counts as one column though it is three bytes, so the line
  // ends at 17.
  EXPECT_EQ(out.lines[0].pieces, (Lines{"1:5 bold", "1:13  \u2014 x"}));
  EXPECT_EQ(out.lines[0].end, "1:17");
  // The backspace and the second b take columns 3 and 4 of the input but add nothing to the line.
  // The text after them is a new piece at column 5, because its place no longer follows from the
  // first piece.
  EXPECT_EQ(out.lines[1].pieces, (Lines{"2:1 ab", "2:5  c"}));
  EXPECT_EQ(out.lines[1].end, "2:7");  // the form feed
  EXPECT_EQ(out.lines[2].pieces, (Lines{"2:8  page"}));
  EXPECT_EQ(out.lines[3].pieces, (Lines{"3:1 \r"}));  // LF ends lines here, so CR is a character
}

TEST(Controls, ANulShowsABinaryFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"text\0"s, "in.txt: a binary file, not text (a NUL at 1:5)"},
      {"a\r\n\x1B[1\0"s, "in.txt: a binary file, not text (a NUL at 2:4)"},
      {"a\r\0"s, "in.txt: a binary file, not text (a NUL at 2:1)"},
  };
  for (const auto& [text, refusal] : cases) {
    try {
      Controlled(text, 1 << 16);
      // Without this a text that is accepted would pass the test unnoticed.
      ADD_FAILURE() << "nothing thrown for " << text;
    } catch (const PackError& error) {
      EXPECT_EQ(error.what(), refusal);
    }
  }
}

TEST(Controls, NextPositionSettlesAPendingCarriageReturn) {
  testing::RecordedText out;
  Controls crFile(out, "in.txt");
  crFile.Take("ab\r");
  EXPECT_EQ(crFile.NextPosition(), (InputPosition{2, 1}));
  Controls lfFile(out, "in.txt");
  lfFile.Take("x\nab\r");
  EXPECT_EQ(lfFile.NextPosition(), (InputPosition{2, 4}));
}

TEST(Cp437Lines, EveryByteButTheLineEndsIsAGlyph) {
  const std::pair<std::string, Lines> cases[] = {
      {"\x82t\x82\r\n\x01\x1B\r\x7F\f\b", {"\x82t\x82", "\x01\x1B\r\x7F\f\b"}},
      {"a\r", {"a\r"}},
      {"\n\r\n", {"", ""}},
      {"\x82\tb\t", {"\x82\tb\t"}},
  };
  for (const auto& [bytes, lines] : cases) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 16}) {
      testing::RecordedStored out;
      Cp437Lines cp437(out, "in.txt", false);
      for (std::size_t at = 0; at < bytes.size(); at += size) cp437.Take(std::string_view(bytes).substr(at, size));
      cp437.Finish();
      EXPECT_EQ(out.Texts(), lines) << "pieces of " << size;
    }
  }
  testing::RecordedStored out;
  Cp437Lines cp437(out, "in.txt", false);
  try {
    cp437.Take("ok\n\x82\0"s);
    ADD_FAILURE() << "nothing thrown";
  } catch (const PackError& error) {
    EXPECT_STREQ(error.what(), "in.txt: a binary file, not text (a NUL at 2:2)");
  }
}

}  // namespace
}  // namespace selfdoc
