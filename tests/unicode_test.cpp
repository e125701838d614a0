// The Unicode tables as the viewer and the packer read them: widths, the characters that make one
// cell together, and the search's folding, against utf8proc's own data where it has the answer.
#include "base/unicode.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>

namespace selfdoc {
namespace {

// Every assigned code point has utf8proc's width; an unassigned one its neighbour's before it, or
// 1 after a mark, so that it never joins the character before it.
TEST(Unicode, WidthsAreUtf8procsForEveryCodePoint) {
  int before = 1;
  for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
    if ((c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) continue;  // controls take a column here
    const auto code = static_cast<utf8proc_int32_t>(c);
    const bool unassigned = utf8proc_category(code) == UTF8PROC_CATEGORY_CN;
    const int expected = !unassigned ? utf8proc_charwidth(code) : before == 0 ? 1 : before;
    ASSERT_EQ(CodePointWidth(c), expected) << std::hex << static_cast<uint32_t>(c);
    before = expected;
  }
  EXPECT_EQ(CodePointWidth(0x09), 1);
  EXPECT_EQ(CodePointWidth(0x9B), 1);
  EXPECT_EQ(CodePointWidth(0x2FFFD), 2);  // unassigned among the ideographs
}

TEST(Unicode, SearchFoldDropsCaseAndTheDiacriticsOfLatinGreekAndCyrillic) {
  const struct {
    char32_t codePoint, folded;
  } cases[] = {
      {U'É', U'e'},  {U'é', U'e'},  {U'ế', U'e'},  {U'Ё', U'е'},  {U'й', U'и'},  {U'Σ', U'σ'},
      {U'ς', U'σ'},  {U'Ί', U'ι'},  {U'ᾳ', U'α'},  {U'K', U'k'},  {U'ẞ', U'ß'},  {U'İ', U'i'},
      {U'が', U'が'}, {U'가', U'가'}, {U'ऩ', U'ऩ'}, {U'中', U'中'}, {U'z', U'z'},  {0x0301, DroppedBySearch},
      {0x1DC4, DroppedBySearch},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(SearchFold(c.codePoint)), static_cast<uint32_t>(c.folded))
        << std::hex << static_cast<uint32_t>(c.codePoint);
  }
  EXPECT_EQ(BaseLetter(U'É'), static_cast<char32_t>('E'));
  EXPECT_EQ(BaseLetter(U'ễ'), static_cast<char32_t>('e'));
}

TEST(Unicode, SimpleCaseFoldIsUtf8procsWhereItsFoldingIsOneCharacter) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8proc_int32_t parts[8];
    int boundary = 0;
    const auto count = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 8, UTF8PROC_CASEFOLD, &boundary);
    if (count == 1) {
      ASSERT_EQ(static_cast<uint32_t>(SimpleCaseFold(c)), static_cast<uint32_t>(parts[0])) << std::hex << static_cast<uint32_t>(c);
    }
  }
}

TEST(Unicode, ACharacterIsACodePointAndWhatJoinsIt) {
  const struct {
    const char* name;
    std::string text;
    std::size_t length;
    int width;
    bool uncertain;
    bool valid;
  } cases[] = {
      {"ASCII", "ab", 1, 1, false, true},
      {"a letter and its combining marks", "e\xCC\x81\xCC\xA3x", 5, 1, false, true},
      {"an ideograph", "\xE4\xB8\xADx", 3, 2, false, true},
      {"an emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 8, 2, true, true},
      {"a flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xAB", 8, 2, true, true},
      {"a family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 18, 2, true, true},
      {"a symbol with emoji presentation", "\xE2\x9C\x94\xEF\xB8\x8F", 6, 2, true, true},
      {"a check mark", "\xE2\x9C\x93", 3, 1, true, true},
      {"a control stands alone", "\t\xCC\x81", 1, 1, false, true},
      {"a lone mark takes a column", "\xCC\x81", 2, 1, false, true},
      {"a byte that begins nothing", "\xFF" "a", 1, 1, true, false},
      {"a character cut short", "\xE4\xB8", 2, 1, true, false},
      {"an overlong form", "\xC0\xAF", 1, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextCharacter character = NextCharacter(c.text, 0);
    EXPECT_EQ(character.length, c.length);
    EXPECT_EQ(character.width, c.width);
    EXPECT_EQ(character.uncertain, c.uncertain);
    EXPECT_EQ(character.valid, c.valid);
  }
  EXPECT_EQ(TextColumns("Ну, 中文 \xF0\x9F\x98\x80"), 11);
}

}  // namespace
}  // namespace selfdoc
