// The glyph stage: code page 437 glyphs, composition, near forms and "?", with what it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/glyphs.hpp"
#include "pack/messages.hpp"
#include "pack_sinks.hpp"
#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

// Stored bytes shown as their glyphs, so that a case reads as the viewer shows it.
std::string AsGlyphs(std::string_view stored) {
  std::string shown;
  // Stored text has one byte for each glyph, so each byte is looked up on its own; 0x82, for one,
  // is shown as "é".
  for (const char byte : stored) shown += GlyphUtf8(static_cast<uint8_t>(byte));
  return shown;
}

struct Case {
  const char* label;
  std::string text;
  std::string shown;  // the stored bytes as glyphs
  // Counts what was replaced, not what was stored: an ellipsis becomes three dots and counts once.
  int nearForms;
  // Counts grapheme clusters, so a family joined from five code points is one "?" and one unknown.
  int unknown;
};

TEST(GlyphConverter, StoresGlyphsComposedFormsNearFormsOrQuestionMarks) {
  const Case cases[] = {
      {"ASCII", "plain text, 100% ~", "plain text, 100% ~", 0, 0},
      {"glyphs of every kind", "caf\u00E9 \u2554\u2550\u2557 \u2591 \u03B1\u00DF\u03A3 \u00BD\u00B0 \u00A0\u2219",
       "caf\u00E9 \u2554\u2550\u2557 \u2591 \u03B1\u00DF\u03A3 \u00BD\u00B0 \u00A0\u2219", 0, 0},
      {"the control range's glyphs are kept", "\u2192 \u2190 \u2191 \u2193 \u266A \u2022 \u263A",
       "\u2192 \u2190 \u2191 \u2193 \u266A \u2022 \u263A", 0, 0},
      {"a look-alike stored as its glyph", "\u03B2 \u2126", "\u00DF \u03A9", 0, 0},
      {"combining marks composed", "e\u0301 n\u0303 A\u030A \u212B", "\u00E9 \u00F1 \u00C5 \u00C5", 0, 0},
      {"zero-width characters dropped", "a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf \u263A\uFE0F", "abcdef \u263A", 0, 0},
      {"a tab expanded, its glyph not", "a\tb\u25CB", "a       b\u25CB", 0, 0},
      {"smart quotes, dash, ellipsis", "\u201CSmart quotes,\u201D she said \u2014 and then\u2026",
       "\"Smart quotes,\" she said -- and then...", 4, 0},
      {"the look-alike table", "a\u2010b\u2011c\u2012d\u2013e\u2212f", "a-b-c-d-e-f", 5, 0},
      {"letters without a glyph", "\u0151\u0150 \u0171 \u010D \u0142 \u00F0 \u0152", "oO u c l d OE", 7, 0},
      {"signs", "\u20AC5 \u2122 \u00A9", "EUR5 (TM) (C)", 3, 0},
      {"a mark without a glyph on a letter", "x\u0302", "x", 1, 0},
      {"no near form", "ok \U0001F600 \u2717 \u4E2D\u6587", "ok ? ? ??", 0, 4},
      {"ticks, ballot boxes, a circle, a bracket piece, an arrow, rounded and heavy lines",
       "\u2713\u2714 \u2610 \u2611 \u2612 \u25CF \u23AA \u2B06\uFE0F \u256D\u256E\u2570\u256F \u2501",
       "\u221A\u221A [ ] [x] [x] o | ^ \u250C\u2510\u2514\u2518 \u2550", 13, 0},
      {"marks of writing direction dropped", "a\u200Eb\u200Fc\u061Cd", "abcd", 0, 0},
      {"a letter of two marks keeps the one that has a glyph", "ti\u1EBFng Vi\u1EC7t \u1ED1", "ti\u00EAng Vi\u00EAt \u00F4", 3, 0},
      {"one ? for each grapheme cluster", "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA", "? ?", 0, 2},
      {"controls", "a\x07" "b\x7F" "c\u0085d\re", "a?b?c?d?e", 0, 4},
  };
  for (const Case& c : cases) {
    GlyphConverter converter(Charset::Cp437, GlyphMode::NearForms);
    EXPECT_EQ(AsGlyphs(converter.Convert(c.text, {1, 1})), c.shown) << c.label;
    EXPECT_EQ(converter.Report().nearForms, c.nearForms) << c.label;
    EXPECT_EQ(converter.Report().unknown, c.unknown) << c.label;
  }
}

struct Utf8Case {
  const char* label;
  std::string text;
  std::string stored;
  int controls;
  int directionMarks;
  int zeroWidth;
};

TEST(GlyphConverter, StoresUtf8ComposedWithoutWhatADocumentNeverHolds) {
  const Utf8Case cases[] = {
      {"composed", "e\u0301 A\u030A \u212B \u1100\u1161 x\u0302", "\u00E9 \u00C5 \u00C5 \uAC00 x\u0302", 0, 0, 0},
      {"every script as written", "Печатает Σύγκριση כשל 连接 ファイル 결합 Nối (các)", "Печатает Σύγκριση כשל 连接 ファイル 결합 Nối (các)",
       0, 0, 0},
      {"controls", "a\x07" "b\x7F" "c\u0085d\re", "abcde", 4, 0, 0},
      {"direction marks", "a\u200Eb\u200Fc\u061Cd\u202Ae\u202Ef\u2066g\u2069", "abcdefg", 0, 7, 0},
      {"zero-width characters", "a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf\u00ADg x\uFE0F", "abcdefg x", 0, 0, 7},
      {"emoji sequences whole", "\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2714\uFE0F \u263A\uFE0E 1\uFE0F\u20E3 "
       "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F \U0001F44D\U0001F3FD \U0001F1EB\U0001F1F7",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2714\uFE0F \u263A\uFE0E 1\uFE0F\u20E3 "
       "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F \U0001F44D\U0001F3FD \U0001F1EB\U0001F1F7",
       0, 0, 0},
      {"a joiner between no two emoji", "\U0001F44D\u200Dx a\u200D\U0001F44D", "\U0001F44Dx a\U0001F44D", 0, 0, 2},
  };
  for (const Utf8Case& c : cases) {
    GlyphConverter converter(Charset::Utf8, GlyphMode::NearForms);
    EXPECT_EQ(converter.Convert(c.text, {1, 1}), c.stored) << c.label;
    EXPECT_EQ(converter.Report().controls, c.controls) << c.label;
    EXPECT_EQ(converter.Report().directionMarks, c.directionMarks) << c.label;
    EXPECT_EQ(converter.Report().zeroWidth, c.zeroWidth) << c.label;
    EXPECT_EQ(converter.Report().Changed(), 0) << c.label;
  }
}

TEST(GlyphConverter, ReplaceAndStrictTakeNoNearForms) {
  for (const GlyphMode mode : {GlyphMode::Replace, GlyphMode::Strict}) {
    GlyphConverter converter(Charset::Cp437, mode);
    EXPECT_EQ(AsGlyphs(converter.Convert("\u201Ca\u201D \u2014 \u00E9 e\u0301 x\u0302 \u0151\u200B", {1, 1})),
              "?a? ? \u00E9 \u00E9 ? ?");
    EXPECT_EQ(converter.Report().nearForms, 0);
    EXPECT_EQ(converter.Report().unknown, 5);
  }
}

// Printing sends a line's bytes as they are: no near form takes a byte of the control range,
// whose glyphs stand only for the characters they show.
TEST(GlyphConverter, NoNearFormTakesAControlByte) {
  GlyphConverter converter(Charset::Cp437, GlyphMode::NearForms);
  constexpr char32_t Surrogates = 0xD800, SurrogatesEnd = 0xE000;
  for (char32_t codePoint = 0xA0; codePoint < 0x10000; ++codePoint) {
    if (Cp437FromCodePoint(codePoint) || (codePoint >= Surrogates && codePoint < SurrogatesEnd)) continue;
    const Utf8Bytes utf8 = EncodeUtf8(codePoint);
    for (const char byte : converter.Convert(std::string_view(utf8.bytes, utf8.length), {1, 1})) {
      ASSERT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) << CodePointText(codePoint);
    }
  }
}

TEST(GlyphConverter, TellsWhetherTextHasAStoredFormCountingNothing) {
  GlyphConverter converter(Charset::Cp437, GlyphMode::NearForms);
  EXPECT_TRUE(converter.HasStoredForm("caf\u00E9 \u2714\uFE0F \u2026 e\u0301"));
  EXPECT_FALSE(converter.HasStoredForm("a \U0001F389"));
  EXPECT_FALSE(converter.HasStoredForm("\u274C"));
  EXPECT_EQ(converter.Report().Changed(), 0);
  GlyphConverter replacing(Charset::Cp437, GlyphMode::Replace);
  EXPECT_FALSE(replacing.HasStoredForm("\u2714"));
  EXPECT_TRUE(replacing.HasStoredForm("caf\u00E9"));
}

TEST(GlyphConverter, NotesWhereItChangedWhat) {
  GlyphConverter converter(Charset::Cp437, GlyphMode::NearForms);
  converter.Convert("\u201Ca\u201D \U0001F600 e\u0301 o\u030B", {3, 5});
  const std::vector<ChangedCharacter> expected = {
      {{3, 5}, 0x201C}, {{3, 7}, 0x201D}, {{3, 9}, 0x1F600}, {{3, 14}, 0x151}};
  EXPECT_EQ(converter.Report().first, expected);

  std::string many;
  for (int i = 0; i < 23; ++i) many += "\u2014";
  converter.Convert(many, {9, 1});
  ASSERT_EQ(converter.Report().first.size(), 20u);
  EXPECT_EQ(converter.Report().first.back(), (ChangedCharacter{{9, 16}, 0x2014}));
  EXPECT_EQ(converter.Report().Changed(), 27);
}

TEST(GlyphConverter, SummaryAndStrictRefusal) {
  GlyphReport dropped;
  dropped.controls = 1;
  dropped.zeroWidth = 6;
  for (int i = 1; i <= 7; ++i) dropped.first.push_back({{i, 3}, i == 1 ? U'\x07' : U'\u200B'});
  EXPECT_EQ(GlyphSummary(dropped, "in.txt"),
            "in.txt: 7 characters not stored: 1 control character, 6 zero-width characters (1:3 U+0007, 2:3 U+200B, "
            "3:3 U+200B, 4:3 U+200B, 5:3 U+200B, ...)");

  GlyphReport report;
  EXPECT_EQ(GlyphSummary(report, "in.txt"), "");

  report.nearForms = 1;
  report.first = {{{108, 26}, 0x2014}};
  EXPECT_EQ(GlyphSummary(report, "in.txt"),
            "in.txt: 1 character without a code page 437 glyph: 1 stored as near forms, 0 as \"?\" (108:26 U+2014)");

  report = {};
  for (int i = 1; i <= 23; ++i) {
    ++(i % 2 ? report.nearForms : report.unknown);
    if (i <= ListedChanges) report.first.push_back({{i, 2}, 0x1F600});
  }
  EXPECT_EQ(GlyphSummary(report, "in.txt"),
            "in.txt: 23 characters without a code page 437 glyph: 12 stored as near forms, 11 as \"?\" "
            "(1:2 U+1F600, 2:2 U+1F600, 3:2 U+1F600, 4:2 U+1F600, 5:2 U+1F600, ...)");
  const std::string refusal = StrictRefusal(report, "in.txt");
  EXPECT_TRUE(refusal.starts_with("in.txt: 23 characters without a code page 437 glyph: 1:2 U+1F600, 2:2 U+1F600, "))
      << refusal;
  EXPECT_TRUE(refusal.ends_with(", 20:2 U+1F600 and 3 more; without --strict they are stored as UTF-8, or with "
                                "--charset cp437 as near forms or \"?\""))
      << refusal;
}

TEST(Glyphs, KeepsAClusterWholeAcrossPiecesAndGivesEachItsPlace) {
  testing::RecordedStored out;
  GlyphConverter converter(Charset::Cp437, GlyphMode::NearForms);
  Glyphs glyphs(converter, out);
  glyphs.Text("cafe", {1, 1});
  glyphs.Text("\u0301 \u2014", {1, 5});
  glyphs.Text(" done", {1, 12});  // after something this stage never saw
  glyphs.EndLine({1, 17});
  glyphs.Text("\u00E9\u00E8x", {2, 1});
  glyphs.EndLine({2, 4});

  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"caf\x82 -- done", "\x82\x8Ax"}));
  EXPECT_EQ(out.lines[0].pieces,
            (std::vector<std::string>{"1:1 caf", "1:4 =\x82", "1:6  ", "1:7 =--", "1:12  done"}));
  EXPECT_EQ(out.lines[1].pieces, (std::vector<std::string>{"2:1 \x82\x8Ax"}));
  EXPECT_EQ(converter.Report().first, (std::vector<ChangedCharacter>{{{1, 7}, 0x2014}}));
}

// Under auto a text is code page 437 up to the first cluster without glyphs there, which tells the
// next stage, and UTF-8 from it on. Dropped characters change nothing.
TEST(Glyphs, UnderAutoTurnsUtf8AtTheFirstClusterWithoutGlyphs) {
  testing::RecordedStored out;
  GlyphConverter converter(Charset::Auto, GlyphMode::NearForms);
  Glyphs glyphs(converter, out);
  glyphs.Text("caf\u00E9 \u2500\u200B\u00E9", {1, 1});
  glyphs.EndLine({1, 9});
  glyphs.Text("ok \u4E2D\u6587 \u00E9", {2, 1});
  glyphs.EndLine({2, 8});

  EXPECT_EQ(out.Texts(), (std::vector<std::string>{"caf\x82 \xC4\x82", "ok \u4E2D\u6587 \u00E9"}));
  EXPECT_EQ(out.lines[0].pieces, (std::vector<std::string>{"1:1 caf\x82 \xC4", "1:7 =", "1:8 \x82"}));
  EXPECT_EQ(out.lines[1].pieces, (std::vector<std::string>{"2:1 ok ", "2:4 UTF-8", "2:4 =\u4E2D", "2:5 \u6587 \u00E9"}));
  EXPECT_EQ(converter.Report().zeroWidth, 1);
  EXPECT_EQ(converter.Report().Changed(), 0);
}

}  // namespace
}  // namespace selfdoc
