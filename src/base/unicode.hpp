// Unicode as the viewer and the packer both need it, from one set of tables made at build time
// (base/unicode_tables.hpp): how many columns a character takes on a terminal, which characters
// make one cell together, and the folding the search compares text in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr char32_t ZeroWidthJoiner = 0x200D;
constexpr char32_t EmojiPresentation = 0xFE0F;

// A control character: C0, DEL or C1.
constexpr bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

// The columns a code point takes by itself: 0 for combining marks, joiners and the other
// characters that join the one before them; 2 for East Asian wide and fullwidth characters and
// emoji; 1 for the rest, controls included.
int CodePointWidth(char32_t codePoint);

// The letter a character is made of, without its diacritical marks (é and è: e; Ё: Е; ά: α);
// the character itself where it has none, or where its decomposition holds more than marks
// (Hangul syllables, kana with their voicing marks).
char32_t BaseLetter(char32_t codePoint);

// Unicode's simple case folding (final sigma folds as sigma).
char32_t SimpleCaseFold(char32_t codePoint);

// What the search compares a code point as: its base letter, case-folded; DroppedBySearch for a
// combining diacritical mark, which the search passes over.
constexpr char32_t DroppedBySearch = 0;
char32_t SearchFold(char32_t codePoint);
// Every code point that SearchFold gives `folded` for (itself included, where it folds to itself).
std::vector<char32_t> CodePointsFoldingTo(char32_t folded);

// A search text as the search compares it: its code points, each folded by SearchFold, the
// dropped ones left out. Bytes that are not UTF-8, and the replacement character that stands for
// them on the screen, are left out too: the search never finds them.
std::u32string FoldForSearch(std::string_view utf8);

// One character as a terminal shows it in one cell, or two for a wide one: a code point and the
// code points that join it (combining marks, the rest of an emoji sequence, the second half of a
// flag).
struct TextCharacter {
  std::size_t length = 0;  // the bytes of UTF-8 it takes
  char32_t first = 0;      // its first code point; ReplacementCharacter for bytes that are not UTF-8
  int width = 1;           // 1 or 2 columns
  bool uncertain = false;  // terminals disagree on its width: what follows it is placed explicitly
  bool valid = true;       // false: a maximal run of bytes that begins no UTF-8 character
};

// The character that starts at byte `at` of `text` (at < text.size()).
TextCharacter NextCharacter(std::string_view text, std::size_t at);

// The columns of a UTF-8 text, each character as NextCharacter takes it.
int TextColumns(std::string_view text);

}  // namespace selfdoc
