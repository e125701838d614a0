#include "base/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

// Zero is left out because its glyph is a space, which maps back to 0x20 and not to 0x00.
TEST(Cp437, EveryNonZeroByteRoundTripsThroughItsCodePoint) {
  for (int value = 1; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    EXPECT_EQ(Cp437FromCodePoint(GlyphCodePoint(byte)), byte) << "byte " << value;
  }
}

TEST(Cp437, GlyphUtf8EncodesTheGlyphCodePoint) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    const std::string_view utf8 = GlyphUtf8(byte);
    ASSERT_FALSE(utf8.empty());
    const auto lead = static_cast<uint8_t>(utf8[0]);
    // The mask strips the length marker from the lead byte: two bytes keep 0xFF >> 3 = 0x1F, three
    // keep 0x0F. Each continuation byte then adds six bits.
    char32_t decoded = utf8.size() == 1 ? lead : lead & (0xFF >> (utf8.size() + 1));
    for (std::size_t i = 1; i < utf8.size(); ++i) {
      ASSERT_EQ(static_cast<uint8_t>(utf8[i]) & 0xC0, 0x80);
      decoded = (decoded << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    }
    EXPECT_EQ(decoded, GlyphCodePoint(byte)) << "byte " << value;
  }
  EXPECT_EQ(GlyphUtf8(0x01), "\u263A");
  EXPECT_EQ(GlyphUtf8(0xC9), "\u2554");
  EXPECT_EQ(GlyphUtf8('A'), "A");
}

TEST(Cp437, PicturesBlanksAndConfusableGlyphs) {
  const std::pair<uint8_t, char32_t> expected[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'},
      {0x14, U'\u00B6'}, {0x15, U'\u00A7'}, {0x18, U'\u2191'}, {0x1B, U'\u2190'},
      {0x1C, U'\u221F'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xCD, U'\u2550'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xEE, U'\u03B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
      {0xFB, U'\u221A'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, codePoint] : expected) {
    EXPECT_EQ(GlyphCodePoint(byte), codePoint) << "byte " << int(byte);
  }
}

TEST(Cp437, ReverseMapRejectsControlsAndAcceptsTypedAlternates) {
  for (char32_t control = 0; control < 0x20; ++control) EXPECT_FALSE(Cp437FromCodePoint(control));
  EXPECT_FALSE(Cp437FromCodePoint(0x7F));
  EXPECT_EQ(Cp437FromCodePoint(U' '), 0x20);
  // The no-break space must stay apart from the plain space, or byte 0xFF would not survive the
  // round trip.
  EXPECT_EQ(Cp437FromCodePoint(U'\u00A0'), 0xFF);
  EXPECT_EQ(Cp437FromCodePoint(U'\u00E9'), 0x82);
  // Beta shares byte 0xE1 with the sharp s, so this direction takes several code points to one
  // byte, while GlyphCodePoint(0xE1) gives only U+00DF. The Greek mu below likewise joins the
  // micro sign at 0xE6.
  EXPECT_EQ(Cp437FromCodePoint(U'\u03B2'), 0xE1);
  EXPECT_EQ(Cp437FromCodePoint(U'\u2211'), 0xE4);
  EXPECT_EQ(Cp437FromCodePoint(U'\u2126'), 0xEA);
  EXPECT_EQ(Cp437FromCodePoint(U'\u03BC'), 0xE6);
  EXPECT_FALSE(Cp437FromCodePoint(U'\u00F8'));  // ø has no glyph
  EXPECT_FALSE(Cp437FromCodePoint(U'\u20AC'));  // nor the euro sign
  EXPECT_FALSE(Cp437FromCodePoint(U'\U0001F600'));
  // One past the last Unicode code point, 0x10FFFF.
  EXPECT_FALSE(Cp437FromCodePoint(0x110000));
}

TEST(Cp437, StandInsArePrintableAsciiAndAsciiStandsForItself) {
  for (int value = 0; value < 256; ++value) {
    const char standIn = AsciiStandIn(static_cast<uint8_t>(value));
    // The range holds for bytes below 0x20 too, so a substitute is never a control character.
    EXPECT_TRUE(standIn >= 0x20 && standIn <= 0x7E) << "byte " << value;
    if (value >= 0x20 && value <= 0x7E) {
      EXPECT_EQ(standIn, value);
    }
  }
  const std::pair<uint8_t, char> expected[] = {
      {0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xCD, '='}, {0xC9, '+'}, {0x82, 'e'},
      {0x8E, 'A'}, {0xA5, 'N'}, {0xB0, ':'}, {0xDB, '#'}, {0x18, '^'}, {0x19, 'v'},
      {0x1A, '>'}, {0x1B, '<'}, {0x00, ' '}, {0xFF, ' '},
  };
  for (const auto& [byte, standIn] : expected) {
    EXPECT_EQ(AsciiStandIn(byte), standIn) << "byte " << int(byte);
  }
}

}  // namespace
}  // namespace selfdoc
