#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "pack/attributes.hpp"
#include "pack/commands.hpp"
#include "pack/files.hpp"
#include "pack/messages.hpp"
#include "pack/pack_error.hpp"
#include "pack/image_end.hpp"
#include "pack/inspect.hpp"
#include "base/document_text.hpp"
#include "pack/targets.hpp"
#include "pack/text_pipeline.hpp"
#include "damaged_documents.hpp"
#include "executables.hpp"
#include "program_file.hpp"
#include "scratch_dir.hpp"
#include "base/cp437.hpp"
#include "base/unicode.hpp"

namespace selfdoc {
namespace {

using namespace std::string_literals;
using testing::DocLines;
using testing::DosStub;
using testing::ElfBytes;
using testing::ElfFileWithSectionTableAt;
using testing::EncodeDocument;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Catches PackError alone: an exception of another type leaves this function and fails the test.
// If the action succeeds, the text returned matches none of the expected messages, so a missing
// refusal shows up as a failed comparison.
std::string ThrownMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const PackError& error) {
    return error.what();
  }
  return "(nothing thrown)";
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override { stub_ = Write("stub", DosStub(24320, 24320)); }

  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  // The document of a packed file with these bytes, read as `selfdoc info` reads it.
  PackedDocument Inspect(const std::string& bytes) const {
    InputFile file(Write("inspected", bytes), LargestStreamedHeaders);
    return InspectPackedFile(file);
  }

  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteWholeFile(PathOf(name), bytes);
    return PathOf(name);
  }

  // Packs `text` as "in.txt" into "out" and returns the packed file's bytes; what the packer
  // tells goes to `notes`.
  std::string PackText(const std::string& text, const TextOptions& options = {},
                       std::vector<std::string>* notes = nullptr) const {
    PackRequest request;
    request.input = Write("in.txt", text);
    request.output = PathOf("out");
    request.stub = stub_;
    request.text = options;
    // A refusal leaves here as an exception, before notes is touched or the output is read.
    const std::vector<std::string> told = Pack(request);
    // Assigns rather than appends, so one vector can serve several calls and holds what the last
    // one told.
    if (notes) *notes = told;
    return ReadWholeFile(request.output);
  }

  testing::ScratchDir scratch_;
  // Must stay declared after scratch_: members are initialised in the order of their declaration,
  // and this one asks scratch_ for its path.
  const std::string dir_ = scratch_.Path();
  std::string stub_;
};

TEST_F(PackTest, AppendsHeaderAndLinesRightBehindTheImage) {
  // The stub carries 100 bytes behind its image (an earlier document): they are left behind.
  stub_ = Write("stub", DosStub(24320, 24420));
  const std::string packed = PackText("Hi\n\u2500\u2500\u2500\n");

  ASSERT_EQ(packed.size(), 24335u);
  EXPECT_EQ(packed.substr(0, 24320), DosStub(24320, 24320));
  EXPECT_EQ(packed.substr(24320),
            "\x1E\x70\x02\x00\x07\x00\x00\x00"
            "Hi\0\xC4\xC4\xC4\0"s);

  struct stat info;
  ASSERT_EQ(::stat(PathOf("out").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);
}

TEST_F(PackTest, KeepsTheAttributesItIsGiven) {
  PackRequest request;
  request.input = Write("in.txt", "x\n");
  request.output = PathOf("out");
  request.stub = stub_;
  request.bodyAttr = 0x9F;
  request.barAttr = 0x07;
  Pack(request);
  const std::string packed = ReadWholeFile(request.output);
  EXPECT_EQ(packed.substr(24320, 2), "\x9F\x07");
}

struct RoundTrip {
  const char* label;
  std::string input;
  const TextOptions& options;
  std::string extracted;
  int lineCount;
  int dataSize;
  TextEncoding encoding = TextEncoding::Cp437;
};

TEST_F(PackTest, ExtractGivesBackWhatWasPacked) {
  const TextOptions plain;
  const TextOptions tab4{.tabWidth = 4};
  const TextOptions keepTabs{.tabWidth = 0};
  const TextOptions nearForms{.charset = Charset::Cp437};
  const TextOptions replace{.charset = Charset::Cp437, .glyphs = GlyphMode::Replace};
  const TextOptions utf8{.charset = Charset::Utf8};
  const TextOptions keepTabsInUtf8{.charset = Charset::Utf8, .tabWidth = 0};
  const TextOptions cp437{.encoding = "cp437"};
  const TextOptions cp437AsUtf8{.encoding = "cp437", .charset = Charset::Utf8};
  const TextOptions latin1{.encoding = "latin1"};
  const TextOptions wrap{.wrapWidth = 12};
  const RoundTrip cases[] = {
      {"empty file", "", plain, "", 0, 1},
      {"only empty lines", "\n\n\n", plain, "\n\n\n", 3, 3},
      {"plain lines", "one\ntwo\n", plain, "one\ntwo\n", 2, 8},
      {"no final line end", "one\ntwo", plain, "one\ntwo\n", 2, 8},
      {"CR LF", "one\r\ntwo\r\n\r\n", plain, "one\ntwo\n\n", 3, 9},
      {"CR alone", "one\rtwo\r", plain, "one\ntwo\n", 2, 8},
      {"byte order mark", "\xEF\xBB\xBFtext\n", plain, "text\n", 1, 5},
      {"tabs", "a\tb\n\tc\n12345678\td\n", plain, "a       b\n        c\n12345678        d\n", 3, 38},
      {"tabs of 4", "ab\tc\n", tab4, "ab  c\n", 1, 6},
      {"tabs kept", "a\tb\n", keepTabs, "a\u25CBb\n", 1, 4},
      {"the glyph of a tab is no tab", "a\u25CB\tb\n", nearForms, "a\u25CB      b\n", 1, 10},
      {"the glyph of a tab is no tab in UTF-8 either", "a\u25CB\tb\n", plain, "a\u25CB      b\n", 1, 12,
       TextEncoding::Utf8},
      {"accents", "café über niño façade ¿sí? £½°±\n", plain, "café über niño façade ¿sí? £½°±\n", 1, 32},
      {"box drawing", "┌─┬─┐\n│ ║ │\n╚═╩═╝\n", plain, "┌─┬─┐\n│ ║ │\n╚═╩═╝\n", 3, 18},
      {"pictures, blocks, Greek", "☺♀⌂ ░▒▓█ αßΓπΣµ\u00A0\n", plain, "☺♀⌂ ░▒▓█ αßΓπΣµ\u00A0\n", 1, 17},
      {"near forms", "“q” — ‘x’… e\u0301 ő 😀\n", nearForms, "\"q\" -- 'x'... é o ?\n", 1, 20},
      {"replaced", "5 € ✓ a\x07" "b\n", replace, "5 ? ? a?b\n", 1, 10},
      {"UTF-8, composed, for characters without a glyph", "“q” — ‘x’… e\u0301 ő 😀\n", plain,
       "“q” — ‘x’… é ő 😀\n", 1, 34, TextEncoding::Utf8},
      {"UTF-8 asked for", "plain\n", utf8, "plain\n", 1, 6, TextEncoding::Utf8},
      {"no controls, direction marks or zero-width characters in UTF-8",
       "a\x07" "b\u200Bc\u202Ed\u00AD ✓\u2066x\uFE0F\u200D\n", plain, "abcd ✓x\n", 1, 10, TextEncoding::Utf8},
      {"emoji sequences whole: joined, with a variation selector, a keycap, a flag of tags",
       "👨‍👩‍👧 ✔️ 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿\n", plain, "👨‍👩‍👧 ✔️ 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿\n", 1, 63, TextEncoding::Utf8},
      {"a tab kept in UTF-8", "a\tb \u2713\n", keepTabsInUtf8, "a\tb \u2713\n", 1, 8, TextEncoding::Utf8},
      {"a tab kept, then UTF-8", "a\tb\n\u2713\n", keepTabs, "a\tb\n\u2713\n", 2, 8, TextEncoding::Utf8},
      {"the glyph of a tab in UTF-8, as it is no tab", "a\u25CB\tb\n", keepTabs, "a\u25CB\tb\n", 1, 7,
       TextEncoding::Utf8},
      {"page breaks", "one\f\ntwo\fthree\n\f\n", plain, "one\ntwo\nthree\n\n", 4, 15},
      {"colours and overstrikes", "\x1B[1mN\bNA\bAME\x1B[0m\n_\bu_\bs\n", plain, "NAME\nus\n", 2, 8},
      {"Latin-1", "caf\xE9 \xA3\n", latin1, "café £\n", 1, 7},
      {"UTF-16 by its byte order mark", "\xFF\xFEh\0\xE9\0\r\0\n\0"s, plain, "hé\n", 1, 3},
      {"wrapped", "  one two three four\n", wrap, "  one two\n  three four\n", 2, 23},
      {"code page 437 as it is", "\x82t\x82\r\n\x01\x1B\r\x7F", cp437, "été\n☺←♪⌂\n", 2, 9},
      {"code page 437 as UTF-8", "\x82t\x82\r\n\x01\x1B\r\x7F", cp437AsUtf8, "été\n☺←♪⌂\n", 2, 19, TextEncoding::Utf8},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string packed = PackText(c.input, c.options);
    const PackedDocument document = Inspect(packed);
    EXPECT_EQ(document.mismatch, "");
    EXPECT_EQ(document.head.LineCount, c.lineCount);
    EXPECT_EQ(document.header.DataSize, c.dataSize);
    EXPECT_EQ(document.head.Encoding, c.encoding);
    Extract(PathOf("out"), PathOf("back.txt"));
    EXPECT_EQ(ReadWholeFile(PathOf("back.txt")), c.extracted);
  }
}

// The packer writes what the format's rules alone make of a text: the old form up to 16,382 lines,
// byte for byte as always, and the extended form past them, where the data written before line
// 16,383 (several mebibytes, written a piece at a time) has moved up behind the extension. Extract
// gives the text back from either.
TEST_F(PackTest, WritesEachFormByteForByteAsItsRulesMakeIt) {
  const auto littleEndian = [](uint64_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
  };
  for (const int count : {16382, 16383, 20000}) {
    std::string text, data;
    for (int line = 1; line <= count; ++line) {
      const std::string stored = std::to_string(line) + " " + std::string(300, 'x');
      text += stored + "\n";
      data += stored + '\0';
    }
    std::string head = "\x1E\x70"s + littleEndian(count > 16382 ? 0xFFFF : count, 2) + littleEndian(data.size(), 4);
    if (count > 16382) {
      head += "\x1C\0\0\0"s                                            // ExtensionSize 28
              "\x01\0\x01\0\x04\0\0\0"s + littleEndian(count, 4) +  // the line count, must be understood
              "\x02\0\x01\0\x04\0\0\0\0\0\0\0"s;                     // code page 437, must be understood
    }
    const std::string packed = PackText(text);
    EXPECT_TRUE(packed == DosStub(24320, 24320) + head + data) << count << " lines";
    Extract(PathOf("out"), PathOf("back.txt"));
    EXPECT_TRUE(ReadWholeFile(PathOf("back.txt")) == text) << count << " lines";
  }
}

// Under auto a text is code page 437 up to its first character without a glyph of its own there;
// from that character on the document is UTF-8, and the lines before it are written again as
// UTF-8: the document is the one that UTF-8 from the start makes. The switch comes on the first
// line, past the first pieces written, and past line 16,383, where the form is extended already;
// in the middle of its line, whose start is held (or wrapped in part).
TEST_F(PackTest, TurnsUtf8AtTheFirstCharacterWithoutItsOwnGlyph) {
  for (const int first : {1, 5000, 20000}) {
    std::string text;
    for (int line = 1; line <= first + 10; ++line) {
      text += std::to_string(line) + " \u2500\u00E9 " + std::string(300, 'x') + (line == first ? " \u4E2D\u6587" : "") + "\n";
    }
    for (const std::optional<int> wrap : {std::optional<int>(80), std::optional<int>()}) {
      const std::string utf8 = PackText(text, {.charset = Charset::Utf8, .wrapWidth = wrap});
      const std::string packed = PackText(text, {.wrapWidth = wrap});
      EXPECT_TRUE(packed == utf8) << first << (wrap ? " wrapped" : "");
      const PackedDocument document = Inspect(packed);
      EXPECT_EQ(document.mismatch, "") << first;
      EXPECT_EQ(document.head.Encoding, TextEncoding::Utf8) << first;
    }
    Extract(PathOf("out"), PathOf("back.txt"));
    EXPECT_TRUE(ReadWholeFile(PathOf("back.txt")) == text) << first;
  }
  // Nothing before the first character turns: a look-alike's glyph is none of its own.
  EXPECT_EQ(Inspect(PackText("\u03B1\u03B2\n")).head.Encoding, TextEncoding::Utf8);
  EXPECT_EQ(Inspect(PackText("\u03B1\u00DF\n")).head.Encoding, TextEncoding::Cp437);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of each script, emoji and marks, stored in UTF-8 as written and given back so; info counts
// the characters of its longest line (line 7's, though line 1 takes more bytes).
TEST_F(PackTest, KeepsEveryScriptAsWritten) {
  const std::string text = ReadWholeFile(SELFDOC_SOURCE_DIR "/tests/data/multiscript.txt");
  std::vector<std::string> notes;
  const PackedDocument document = Inspect(PackText(text, {}, &notes));
  EXPECT_EQ(notes, std::vector<std::string>{});
  EXPECT_EQ(document.mismatch, "");
  EXPECT_EQ(document.head.Encoding, TextEncoding::Utf8);
  EXPECT_EQ(document.longestLineNumber, 7u);
  EXPECT_EQ(document.longestLine, 75u);
  Extract(PathOf("out"), PathOf("back.txt"));
  EXPECT_EQ(ReadWholeFile(PathOf("back.txt")), text);
}

// A README in Chinese laid out at 80 columns as the viewer's width table counts them: its text,
// lists and tables within them, only code kept as written and addresses longer than the page
// wider; its Chinese and its emoji kept.
TEST_F(PackTest, LaysOutAChineseReadmeWithinItsColumns) {
  const std::string readme = ReadWholeFile(SELFDOC_SOURCE_DIR "/tests/data/pinyin-pro-readme.md");
  const PackedDocument document = Inspect(PackText(readme, {.wrapWidth = 80, .markdown = true}));
  EXPECT_EQ(document.head.Encoding, TextEncoding::Utf8);
  Extract(PathOf("out"), PathOf("back.txt"));
  const std::vector<std::string> page = LinesOf(ReadWholeFile(PathOf("back.txt")));
  for (const std::string& line : page) {
    if (TextColumns(line) <= 80) continue;
    const std::string text = line.substr(line.find_first_not_of(' '));
    const bool code = readme.find(text) != std::string::npos;
    const bool address = text.starts_with("https://") && text.find(' ') == std::string::npos;
    EXPECT_TRUE(code || address) << line;
  }
  for (const std::string shown : {"📖 介绍", "pinyin-pro 是一个专业的 js 汉字拼音转换库，功能丰富、准确率高、性能优异。",
                                  "  ∙ 支持拼音/声母/韵母/首字母/音调/全部信息",
                                  "│ 1m字转换耗时  │ ⛔ 内存溢出转 │ 🚀 297.41ms     │ 🚀 328.338ms  │            │",
                                  "│               │ 换失败        │                 │               │            │"}) {
    EXPECT_NE(std::find(page.begin(), page.end(), shown), page.end()) << shown;
  }
}

// Under auto a Markdown page is code page 437 while all it shows has glyphs there, its emoji's
// shortcodes expanded: one that has none (or a character of the text) lays the page out again in
// UTF-8, with the marks of a UTF-8 page, whatever came before it; what was dropped counted once.
TEST_F(PackTest, LaysMarkdownOutInTheCharsetOfItsExpandedText) {
  const TextOptions markdown{.wrapWidth = 80, .markdown = true};
  struct Case {
    std::string markdown;
    std::string page;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"# Caf\u00E9\n\nA[^1] `:tada:`\n\n[^1]: Note.\n",
       "A[f1] :tada:\n\nNotes\n\u2550\u2550\u2550\u2550\u2550\n\n[f1] Note.\n", TextEncoding::Cp437},
      {"A[^1] :arrow_up:\n\n[^1]: Note.\n", "A\u00B9 \u2B06\uFE0F\n\nNotes\n\u2550\u2550\u2550\u2550\u2550\n\n\u00B9 Note.\n",
       TextEncoding::Utf8},
      {"A[^1] b\u200B :tada:\n\n[^1]: Note.\n", "A\u00B9 b \U0001F389\n\nNotes\n\u2550\u2550\u2550\u2550\u2550\n\n\u00B9 Note.\n",
       TextEncoding::Utf8},
      {"A[^1] :heavy_check_mark: \u4E2D\n\n[^1]: Note.\n", "A\u00B9 \u2714\uFE0F \u4E2D\n\nNotes\n\u2550\u2550\u2550\u2550\u2550\n\n\u00B9 Note.\n",
       TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    const PackedDocument document = Inspect(PackText(c.markdown, markdown, &notes));
    EXPECT_EQ(document.head.Encoding, c.encoding) << c.markdown;
    Extract(PathOf("out"), PathOf("back.txt"));
    const std::string page = ReadWholeFile(PathOf("back.txt"));
    EXPECT_TRUE(page.ends_with(c.page)) << page;
    if (c.markdown.find("\u200B") != std::string::npos) {
      EXPECT_EQ(notes, std::vector<std::string>{PathOf("in.txt") + ": 1 character not stored: 1 zero-width character (1:8 U+200B)"});
    }
  }
  const std::string cp437 = "# Title\n\n| a | \u00E9 |\n|---|---|\n| \u2500 | [x](u) |\n";
  EXPECT_TRUE(PackText(cp437, markdown) == PackText(cp437, {.charset = Charset::Cp437, .wrapWidth = 80, .markdown = true}));
}

TEST_F(PackTest, TellsWhatItStoredOtherwiseAndWhatReachesTooFar) {
  std::vector<std::string> notes;
  PackText("plain\n" + std::string(300, 'x') + "\n", {}, &notes);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       PathOf("in.txt") + ": 1 line has text beyond character 254, further than the viewer scrolls "
                                          "(line 2); --wrap breaks long lines"}));
  PackText("a — b\n", {.charset = Charset::Cp437}, &notes);
  EXPECT_EQ(notes, (std::vector<std::string>{PathOf("in.txt") +
                                             ": 1 character without a code page 437 glyph: 1 stored as near forms, "
                                             "0 as \"?\" (1:3 U+2014)"}));
  PackText("a — b\n", {}, &notes);
  EXPECT_EQ(notes, std::vector<std::string>{});
  PackText("plain\n" + std::string(300, 'x') + "\n", {.wrapWidth = 80}, &notes);
  EXPECT_EQ(notes, std::vector<std::string>{});

  // Dropped characters, in code page 437 (auto) and UTF-8 alike; the reach counts columns in UTF-8,
  // a wide character two, one cut by the reach's edge beyond it.
  PackText("a\x07" "b\u200Bc\n\u202Ed\n", {}, &notes);
  EXPECT_EQ(notes, (std::vector<std::string>{PathOf("in.txt") + ": 3 characters not stored: 1 control character, "
                                                                "1 direction mark, 1 zero-width character (1:2 U+0007, "
                                                                "1:4 U+200B, 2:1 U+202E)"}));
  std::string wide;
  for (int i = 0; i < 126; ++i) wide += "\u4E2D";
  PackText(wide + "ab\n" + wide + "a\u4E2D\n" + wide + "\u4E2D\n" + wide + "\u4E2Dx\n", {}, &notes);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       PathOf("in.txt") + ": 2 lines have text beyond column 254, further than the viewer scrolls "
                                          "(lines 2, 4); --wrap breaks long lines"}));
}

TEST_F(PackTest, RefusesWhatCannotBePackedNamingWhere) {
  const std::string strictList = [] {
    std::string text;
    for (int i = 0; i < 24; ++i) text += i % 2 ? "\u2014\n" : "\U0001F600\n";
    return text;
  }();
  const TextOptions strict{.charset = Charset::Cp437, .glyphs = GlyphMode::Strict};
  std::string boxes;
  for (int i = 0; i < 30000; ++i) boxes += "\u2500";
  const std::pair<std::string, TextOptions> cases[] = {
      {"ab\n\0"s, {}},
      {"caf\xE9\n", {}},
      {std::string(65535, 'x'), {}},
      {"one — two\n", strict},
      {strictList, strict},
      {boxes + "\n\u4E2D\n", {}},
      {boxes + "\u4E2D\n", {}},
  };
  const std::string in = PathOf("in.txt");
  const std::string refusals[] = {
      in + ": a binary file, not text (a NUL at 2:1)",
      in + ":1:4: malformed UTF-8 at byte 0xE9; for text in another encoding give it, such as --encoding latin1 or "
           "--encoding cp1252",
      in + ":1:65535: line longer than 65,534 characters; --wrap breaks long lines",
      in + ": 1 character without a code page 437 glyph: 1:5 U+2014; without --strict they are stored as UTF-8, or "
           "with --charset cp437 as near forms or \"?\"",
      in + ": 24 characters without a code page 437 glyph: 1:1 U+1F600, 2:1 U+2014, 3:1 U+1F600, 4:1 U+2014, "
           "5:1 U+1F600, 6:1 U+2014, 7:1 U+1F600, 8:1 U+2014, 9:1 U+1F600, 10:1 U+2014, 11:1 U+1F600, 12:1 U+2014, "
           "13:1 U+1F600, 14:1 U+2014, 15:1 U+1F600, 16:1 U+2014, 17:1 U+1F600, 18:1 U+2014, 19:1 U+1F600, "
           "20:1 U+2014 and 4 more; without --strict they are stored as UTF-8, or with --charset cp437 as near forms "
           "or \"?\"",
      // 30,000 box-drawing characters take as many bytes in code page 437, three times as many in UTF-8.
      in + ":2:1: from here on the text needs UTF-8, in which stored line 1 would be longer than 65,534 bytes, the "
           "most a line holds; --charset cp437 stores it in one byte a character",
      in + ":1:30001: line longer than 65,534 bytes of UTF-8; --wrap breaks long lines",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ThrownMessage([&] { PackText(cases[i].first, cases[i].second); }), refusals[i]);
    EXPECT_FALSE(std::filesystem::exists(PathOf("out"))) << refusals[i];
  }
}

// Each line is 30,000 characters in 90,000 bytes, and its LF shifts the next line by one byte, so
// reads of a fixed size meet the characters at different places. A character cut in two would be
// refused as malformed or counted wrongly. The second text shows that the limit of 65,534 counts
// characters: the refusal names column 65535 although the line has 196,605 bytes.
TEST_F(PackTest, ReadsTheInputInPiecesWithoutSplittingACharacter) {
  // Lines of three-byte characters that run across the packer's reads of the input.
  const std::string box = "\u2500";
  std::string text;
  for (int i = 0; i < 4; ++i) text += [&] {
    std::string line;
    for (int k = 0; k < 30000; ++k) line += box;
    return line + "\n";
  }();
  const PackedDocument document = Inspect(PackText(text));
  EXPECT_EQ(document.header.LineCount, 4);
  EXPECT_EQ(document.longestLine, 30000u);

  std::string longest;
  for (int k = 0; k < 65535; ++k) longest += box;
  EXPECT_EQ(ThrownMessage([&] { PackText(longest); }),
            PathOf("in.txt") + ":1:65535: line longer than 65,534 characters; --wrap breaks long lines");
}

// 255 bytes is the longest name common Linux file systems allow, so a temporary file named by
// adding to the target's own name could not be created. The second write goes over an existing
// file, and the count shows that no helper file stays.
TEST_F(PackTest, ReplacesAFileOfTheLongestNameAndLeavesNothingElse) {
  const std::string name(255, 'n');
  Write(name, "old");
  Write(name, "new");
  EXPECT_EQ(ReadWholeFile(PathOf(name)), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // stub and the file
}

TEST(DefaultOutputName, IsTheInputsNameWithoutItsExtensionHereWithExeForAWindowsViewer) {
  const std::string elf = "\x7F" "ELF";
  const std::string mz = "MZ";
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"notes.txt", elf, "./notes"},
      {"docs/README.md", elf, "./README"},
      {"notes.txt", mz, "./notes.exe"},
      {"/tmp/archive.tar.gz", elf, "./archive.tar"},
      {"notes", elf, "./notes"},
      {".profile", elf, "./.profile"},
      {"-.txt", elf, "./-"},  // a file, not standard output
  };
  for (const auto& [input, image, output] : cases) EXPECT_EQ(DefaultOutputName(input, image), output) << input;
  for (const std::string input : {"docs/", ".", ".."}) {
    EXPECT_EQ(ThrownMessage([&] { DefaultOutputName(input, elf); }),
              input + ": no file name to name the document after; give -o OUTPUT");
  }
}

TEST_F(PackTest, AFileThatTakesTheNameWhilePackingIsNotReplacedWithoutOutput) {
  OutputFile output(PathOf("notes"), 0755, ExistingFile::Refuse);
  output.Write("document");
  Write("notes", "theirs");
  EXPECT_EQ(ThrownMessage([&] { output.Commit(); }),
            PathOf("notes") + ": exists already; a file is replaced only when -o names it");
  EXPECT_EQ(ReadWholeFile(PathOf("notes")), "theirs");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // stub and notes
}

TEST(EscapeControls, ShowsControlsAndStrayBytesAsEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain café ─", "plain café ─"},
      {"a\x1B]0;title\x07" "b", "a\\x1B]0;title\\x07b"},
      {"\x7F\t\n", "\\x7F\\x09\\x0A"},
      {"c1 \u009B2J \u0085", "c1 \\u009B2J \\u0085"},
      {"latin-1 \x9B \xE9", "latin-1 \\x9B \\xE9"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(EscapeControls(text), shown);
}

TEST_F(PackTest, AFailedPackLeavesTheOutputAsItWas) {
  Write("out", "old");
  // The s suffix keeps the NUL in the text; as a plain literal the string would end before it and
  // the pack would succeed.
  EXPECT_EQ(ThrownMessage([&] { PackText("bad \0\n"s); }), PathOf("in.txt") + ": a binary file, not text (a NUL at 1:5)");
  EXPECT_EQ(ReadWholeFile(PathOf("out")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);  // stub, in.txt, out
}

TEST_F(PackTest, RefusesToWriteOverItsInputOrStubAndNamesAMissingStub) {
  PackRequest request;
  request.input = Write("in.txt", "x\n");
  request.stub = stub_;
  // The added "/./" makes the path differ from the input's as a string while it names the same
  // file, so comparing the two strings would not be enough to refuse it.
  request.output = dir_ + "/./in.txt";
  EXPECT_EQ(ThrownMessage([&] { Pack(request); }),
            request.output + ": is the input; give another output file");
  request.output = dir_ + "/./stub";
  EXPECT_EQ(ThrownMessage([&] { Pack(request); }),
            request.output + ": is the viewer stub; give another output file");

  request.output = dir_;
  EXPECT_EQ(ThrownMessage([&] { Pack(request); }),
            dir_ + ": not a regular file; give the name of a file to write");

  // Gives a usable output again, so that the missing stub is the only reason left to refuse.
  request.output = PathOf("out");
  request.stub = PathOf("missing");
  EXPECT_EQ(ThrownMessage([&] { Pack(request); }),
            "viewer stub " + request.stub + ": No such file or directory; give its path with --stub PATH");
  EXPECT_FALSE(std::filesystem::exists(request.output));
}

TEST_F(PackTest, RefusesAStubWhoseImageEndCannotBeFound) {
  const std::string notAProgram = "not a program: it starts with neither the ELF signature nor \"MZ\"";
  const std::pair<std::string, std::string> cases[] = {
      {std::string(4096, '\0'), notAProgram},
      {"just text, not an executable", notAProgram},
      {"MZ\x01", "cut short: it ends at byte 3 (0x3), inside its headers, which reach byte 6 (0x6)"},
      {ElfBytes({.machine = 62}).substr(0, 40), "cut short: it ends at byte 40 (0x28), inside its headers, which reach byte 64 (0x40)"},
      {ElfFileWithSectionTableAt(0x7FFFFFFFFFFFFFFF),
       "cut short, or its headers are damaged: it ends at byte 4096 (0x1000), before the part of the program that "
       "its headers place at byte 9223372036854775807 (0x7FFFFFFFFFFFFFFF)"},
      {ElfFileWithSectionTableAt(4090),
       "cut short: it ends at byte 4096 (0x1000), inside the part of the program that its headers place at bytes "
       "4090 to 4154 (0xFFA to 0x103A)"},
      {DosStub(20, 4096), "not a program: its headers put the end of its program image at byte 20, inside the headers"},
      {DosStub(0, 4096), "not a program: its headers put the end of its program image at byte 0, inside the headers"},
      {DosStub(24320, 4096),
       "cut short: it ends at byte 4096 (0x1000), inside its program image, which its headers end at byte 24320 "
       "(0x5F00)"},
  };
  PackRequest request;
  request.input = Write("in.txt", "x\n");
  request.output = PathOf("out");
  for (const auto& [bytes, why] : cases) {
    request.stub = Write("bad-stub", bytes);
    EXPECT_EQ(ThrownMessage([&] { Pack(request); }), "viewer stub " + request.stub + ": " + why);
    EXPECT_FALSE(std::filesystem::exists(request.output));
  }
}

TEST_F(PackTest, NamesTheTargetFromTheHeadersAndExtractsEveryTarget) {
  const auto pe = [](uint8_t low, uint8_t high) {
    std::string program = DosStub(4096, 4096);
    program.replace(0x3C, 4, "\x80\0\0\0"s);
    program.replace(0x80, 6, "PE\0\0"s + static_cast<char>(low) + static_cast<char>(high));
    return program;
  };
  const std::pair<std::string, std::string> cases[] = {
      {ElfBytes({.machine = 62}), "linux-x86_64"},
      {ElfBytes({.machine = 183}), "linux-aarch64"},
      {ElfBytes({.machine = 8}), "unknown (ELF machine 8)"},
      {pe(0x64, 0x86), "windows-x86_64"},
      {pe(0x4C, 0x01), "unknown (PE machine 0x014C)"},
      {DosStub(24320, 24320), "DOS (no PE header)"},
  };
  for (const auto& [program, target] : cases) {
    InputFile file(Write("program", program), 0);
    EXPECT_EQ(DescribeTarget(file), target);
  }

  stub_ = Write("aarch64", ElfBytes({.machine = 183}));
  const std::string packed = PackText("Grüße\n");
  EXPECT_EQ(packed.size(), 64u + 8 + 6);
  EXPECT_EQ(Inspect(packed).target, "linux-aarch64");
  Extract(PathOf("out"), PathOf("back.txt"));
  EXPECT_EQ(ReadWholeFile(PathOf("back.txt")), "Grüße\n");
}

TEST_F(PackTest, FindsTheViewerVersionInTheImageOnly) {
  const std::pair<std::size_t, std::optional<std::string>> cases[] = {
      {1000, "2.5.1-rc1"},
      {65536 - 10, "2.5.1-rc1"},  // across two chunks of the search
      {102400 - 8, std::nullopt},  // the marker runs past the image end
      {102400 + 8, std::nullopt},  // in the document, not the image
  };
  for (const auto& [offset, version] : cases) {
    std::string stub = DosStub(102400, 102400);
    const std::string note = std::string(ViewerVersionMarker) + "2.5.1-rc1"s + '\0';
    const std::string packed = stub + EncodeDocument({"x"}, 0x1E, 0x70) + std::string(200, 'z');
    std::string noted = packed;
    noted.replace(offset, note.size(), note);
    const PackedDocument document = Inspect(noted);
    EXPECT_EQ(document.viewerVersion, version) << offset;
  }
}

TEST_F(PackTest, FindsTheViewerNoticesInTheImageAndShowsThemIndented) {
  const std::string notices = std::string(ViewerNoticesMarker) + "Copyright 2027 someone\n\nPermission...\n";
  const std::pair<std::string, std::string> cases[] = {
      {notices + '\0', "Copyright 2027 someone\n\nPermission...\n"},
      {notices + "\x1B[2J", "Copyright 2027 someone\n\nPermission...\n"},  // cut at a byte that is no text
  };
  for (const auto& [note, expected] : cases) {
    std::string stub = DosStub(102400, 102400);
    stub.replace(65536 - 4, note.size(), note);  // across two chunks of the search
    const PackedDocument document = Inspect(stub + EncodeDocument({"x"}, 0x1E, 0x70));
    EXPECT_EQ(document.viewerNotices, expected) << note;
  }
  // Behind the image end: in the document, not the viewer.
  EXPECT_EQ(Inspect(DosStub(102400, 102400) + EncodeDocument({notices}, 0x1E, 0x70)).viewerNotices, std::nullopt);

  std::string stub = DosStub(102400, 102400);
  stub.replace(1000, notices.size() + 1, notices + '\0');
  const std::string report = FormatInfo(Inspect(stub + EncodeDocument({"x"}, 0x1E, 0x70)));
  EXPECT_TRUE(report.ends_with("data:         matches the header\n"
                               "notices:\n"
                               "  Copyright 2027 someone\n"
                               "\n"
                               "  Permission...\n"))
      << report;
}

// Needs a system whose /bin/true is an ELF program. The 10 bytes cut off for the comparison are
// the header and the data "x" with its NUL. Running the result shows both that it has execute
// permission and that the loader is not troubled by the bytes behind the image.
TEST_F(PackTest, AnElfStubStaysARunnableProgram) {
  stub_ = Write("true", ReadWholeFile("/bin/true"));
  const std::string packed = PackText("x\n");
  EXPECT_EQ(packed.substr(0, packed.size() - 10), ReadWholeFile("/bin/true"));
  EXPECT_EQ(std::system(PathOf("out").c_str()), 0);

  // Packing again with the packed file as the stub replaces its document.
  stub_ = Write("packed", packed);
  EXPECT_EQ(PackText("other\n"), ReadWholeFile("/bin/true") + "\x1E\x70\x01\x00\x06\x00\x00\x00other\0"s);
}

TEST_F(PackTest, InfoReportsTheHeaderAndTheLongestLine) {
  const std::string packed = PackText("Hi\n\u2500\u2500\u2500\n");
  EXPECT_EQ(FormatInfo(Inspect(packed)),
            "target:       DOS (no PE header)\n"
            "viewer:       no version recorded\n"
            "image end:    24320 (0x5F00)\n"
            "form:         old: DocHeader, then the line data\n"
            "BodyAttr:     0x1E (yellow on blue)\n"
            "BarAttr:      0x70 (black on light grey)\n"
            "LineCount:    2\n"
            "encoding:     code page 437\n"
            "DataSize:     7\n"
            "after data:   0 bytes\n"
            "longest line: 3 characters (line 2)\n"
            "data:         matches the header\n"
            "notices:      none recorded\n");
}

TEST_F(PackTest, InfoFindsTheFirstMismatch) {
  const std::string packed = PackText("Hi\n\u2500\u2500\u2500\n");  // header at 24320, 7 bytes of data
  auto withHeaderByte = [&](std::size_t offset, char value) {
    std::string changed = packed;
    changed[24320 + offset] = value;
    return changed;
  };
  const std::pair<std::string, std::string> cases[] = {
      {packed.substr(0, packed.size() - 2), "the file ends at offset 24333, 2 bytes before the end of the line data"},
      {withHeaderByte(2, 3), "line 3 has no NUL before the end of the data at offset 24335"},
      {withHeaderByte(2, 1), "4 bytes of data follow line 1, the last line by LineCount, from offset 24331"},
      {withHeaderByte(2, 0), "LineCount is 0 but the data at offset 24328 is not a single NUL"},
      {withHeaderByte(4, 0), "DataSize is 0: the viewer cannot load a document without data"},
      {withHeaderByte(7, '\x80'), "DataSize is -2147483641: the viewer cannot load a document without data"},
      {packed + "trailer", ""},
  };
  for (const auto& [file, mismatch] : cases) {
    EXPECT_EQ(Inspect(file).mismatch, mismatch);
  }
  EXPECT_NE(FormatInfo(Inspect(packed + "trailer"))
                .find("after data:   7 bytes (the viewer leaves them unread)\n"),
            std::string::npos);
  EXPECT_NE(
      FormatInfo(Inspect(withHeaderByte(2, 3)))
          .find("data:         does not match the header: line 3 has no NUL before the end of the data at offset 24335\n"),
      std::string::npos);

  EXPECT_EQ(ThrownMessage([&] { Inspect(packed.substr(0, 24320)); }),
            PathOf("inspected") +
                ": carries no document: no DocHeader behind its program image (image end 24320, file size 24320)");
  EXPECT_EQ(ThrownMessage([&] { Inspect(packed.substr(0, 24324)); }),
            PathOf("inspected") + ": cut short: it ends at byte 24324 (0x5F04), inside the DocHeader behind its "
                                  "program image (bytes 24320 to 24328)");
}

TEST_F(PackTest, InfoTellsTheExtendedFormItsCountAndEncoding) {
  std::string text;
  for (int line = 1; line <= 16383; ++line) text += "x\n";
  const std::string report = FormatInfo(Inspect(PackText(text)));
  EXPECT_NE(report.find("form:         extended: DocHeader (LineCount 0xFFFF), an extension of 28 bytes, then the "
                        "line data\n"
                        "BodyAttr:     0x1E (yellow on blue)\n"
                        "BarAttr:      0x70 (black on light grey)\n"
                        "LineCount:    16383 (the extension's)\n"
                        "encoding:     code page 437\n"
                        "DataSize:     32766\n"),
            std::string::npos)
      << report;
  // Of a damaged extension neither is known.
  std::string damaged = PackText(text);
  damaged[24320 + 8] = 2;  // ExtensionSize 2
  EXPECT_NE(FormatInfo(Inspect(damaged))
                .find("form:         extended: DocHeader (LineCount 0xFFFF), then an extension that cannot be read\n"
                      "BodyAttr:     0x1E (yellow on blue)\n"
                      "BarAttr:      0x70 (black on light grey)\n"
                      "LineCount:    not known: the extension cannot be read\n"
                      "encoding:     not known: the extension cannot be read\n"
                      "DataSize:     32766\n"
                      "after data:   not counted (the data is not read)\n"
                      "longest line: none\n"
                      "data:         does not match the header: the extension is damaged: its ExtensionSize at "
                      "offset 24328 is 2, less than the 4 bytes of that field\n"),
            std::string::npos)
      << FormatInfo(Inspect(damaged));
}

// The table of extended documents, sound and damaged, that the viewer's loader is tried on too.
TEST_F(PackTest, InfoNamesWhatIsWrongWithAnExtendedDocumentAndWhere) {
  for (const testing::DamagedDocument& c : testing::DamagedDocuments()) {
    EXPECT_EQ(Inspect(testing::DamagedDocumentBytes(c)).mismatch, c.infoMismatch) << c.name;
  }
}

// Data of several pieces (info reads it a mebibyte at a time), the lines that matter across the
// pieces' edges: each checked as it would be whole.
TEST_F(PackTest, InfoChecksDataOfManyPiecesAsIfWhole) {
  constexpr std::size_t Piece = std::size_t{1} << 20;
  const std::string image = DosStub(24320, 24320);
  const auto document = [&](uint16_t lineCount, const std::string& data) {
    DocHeader header;
    header.BodyAttr = 0x1E;
    header.BarAttr = 0x70;
    header.LineCount = lineCount;
    header.DataSize = static_cast<int32_t>(data.size());
    const auto headerBytes = EncodeDocHeader(header);
    return image + std::string(headerBytes.begin(), headerBytes.end()) + data;
  };
  // 40 lines of 60,000 characters; line 18 runs from byte 1,020,017 across the first edge.
  const auto lines = [](std::size_t line18) {
    std::string data;
    for (int line = 1; line <= 40; ++line) data += std::string(line == 18 ? line18 : 60000, 'a') + '\0';
    return data;
  };
  // 16 lines of 65,534 characters and one of 15: the NUL of line 17 is the last byte of a piece.
  std::string edgeNul;
  for (int line = 1; line <= 16; ++line) edgeNul += std::string(65534, 'b') + '\0';
  edgeNul += std::string(15, 'c') + '\0' + std::string(70000, 'd') + '\0';
  ASSERT_EQ(edgeNul[Piece - 1], '\0');
  struct Case {
    const char* name;
    std::string file;
    std::string mismatch;
    uint32_t longestLine, longestLineNumber;
  };
  const Case cases[] = {
      {"the longest line across an edge", document(40, lines(65534)), "", 65534, 18},
      {"a line too long across an edge", document(40, lines(65535)),
       "line 18 at offset 1044345 is longer than 65,534 characters", 60000, 1},
      {"a NUL on a piece's last byte", document(18, edgeNul),
       "line 18 at offset 1072904 is longer than 65,534 characters", 65534, 1},
      {"bytes behind the last line, pieces after it", document(17, lines(60000)),
       "1380023 bytes of data follow line 17, the last line by LineCount, from offset 1044345", 60000, 1},
      {"the last line without its NUL", document(40, lines(60000).substr(0, 40 * 60001 - 1)),
       "line 40 has no NUL before the end of the data at offset 2424367", 60000, 1},
  };
  for (const Case& c : cases) {
    const PackedDocument inspected = Inspect(c.file);
    EXPECT_EQ(inspected.mismatch, c.mismatch) << c.name;
    EXPECT_EQ(inspected.longestLine, c.longestLine) << c.name;
    EXPECT_EQ(inspected.longestLineNumber, c.longestLineNumber) << c.name;
  }
}

// Each byte as its glyph and each NUL as LF, at every place among printable ASCII (which is taken
// eight bytes at a time).
TEST(DocumentText, EveryByteAsItsGlyphAtEveryPlace) {
  const auto byByte = [](std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) text += byte == '\0' ? "\n" : GlyphUtf8(static_cast<uint8_t>(byte));
    return text;
  };
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 17; ++place) {
      std::string piece = "The quick brown fox~";
      piece[place] = static_cast<char>(byte);
      ASSERT_EQ(DocumentText(piece, TextEncoding::Cp437, true), byByte(piece)) << "byte " << byte << " at " << place;
    }
  }
}

TEST_F(PackTest, ExtractRefusesADocumentThatDoesNotMatchItsHeader) {
  const std::string packed = PackText("Hi\n");
  Write("short", packed.substr(0, packed.size() - 1));
  EXPECT_EQ(ThrownMessage([&] { Extract(PathOf("short"), PathOf("back.txt")); }),
            PathOf("short") +
                ": the document does not match its header: the file ends at offset 24330, 1 byte before the end of "
                "the line data");
  EXPECT_EQ(ThrownMessage([&] { Extract(PathOf("out"), dir_ + "/./out"); }),
            dir_ + "/./out: is the packed file; give another output file");
  EXPECT_FALSE(std::filesystem::exists(PathOf("back.txt")));
}

TEST(Attributes, ParsesHexAndColourNames) {
  // The low four bits are the foreground, the next three the background and the top bit is
  // blinking: "blinking yellow on blue" is 0x80 + 0x10 + 0x0E = 0x9E. Without "on" the background
  // is black, so "white" is 0x0F.
  const std::pair<const char*, int> cases[] = {
      {"0x1E", 0x1E},
      {"1e", 0x1E},
      {"0X7", 0x07},
      {"ff", 0xFF},
      {"yellow on blue", 0x1E},
      {"  Yellow  ON  Blue ", 0x1E},
      {"black on light grey", 0x70},
      {"black on lightgray", 0x70},
      {"black on grey", 0x70},
      {"dark gray on black", 0x08},
      {"white", 0x0F},
      {"light magenta on brown", 0x6D},
      {"lightcyan on red", 0x4B},
      {"blinking yellow on blue", 0x9E},
      {"BLINKING black", 0x80},
  };
  for (const auto& [text, attr] : cases) EXPECT_EQ(ParseAttr(text), std::optional<uint8_t>(attr)) << text;

  // With three bits for the background, the bright colours cannot stand there, so "yellow on
  // yellow" and "blue on dark grey" have no byte. The hex form takes one or two digits, and
  // "blinking" or "light" alone lacks a colour.
  for (const char* text :
       {"", "0x", "0x100", "1EE", "pink", "on blue", "yellow on", "yellow on yellow", "blue on dark grey",
        "blinking", "yellow blue", "light", "yellow on blue on red"}) {
    EXPECT_EQ(ParseAttr(text), std::nullopt) << text;
  }
}

TEST(Attributes, EveryDescriptionParsesBackToItsByte) {
  EXPECT_EQ(DescribeAttr(0x1E), "yellow on blue");
  EXPECT_EQ(DescribeAttr(0xF0), "blinking black on light grey");
  // Going through all 256 values also shows that no two bytes share a description. The counter is
  // an int because a uint8_t would wrap to 0 and the loop would not end.
  for (int attr = 0; attr < 256; ++attr) {
    EXPECT_EQ(ParseAttr(DescribeAttr(static_cast<uint8_t>(attr))), std::optional<uint8_t>(attr)) << attr;
  }
}

}  // namespace
}  // namespace selfdoc
