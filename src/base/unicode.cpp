#include "base/unicode.hpp"

#include <algorithm>
#include <cstdint>

#include "base/unicode_classes.hpp"
#include "base/unicode_tables.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

namespace classes = unicode_classes;
namespace tables = unicode_tables;

constexpr uint8_t AsciiClass = 1;  // a column, nothing more

uint8_t ClassOf(char32_t codePoint) {
  if (codePoint < 0x80) return AsciiClass;
  const uint32_t key = static_cast<uint32_t>(codePoint) << 8 | 0xFF;
  const uint32_t* end = tables::ClassRanges + tables::ClassRangeCount;
  const uint32_t* range = std::upper_bound(tables::ClassRanges, end, key) - 1;
  return static_cast<uint8_t>(*range & 0xFF);
}

bool Has(char32_t codePoint, uint8_t kind) { return (ClassOf(codePoint) & kind) != 0; }

// The code point at `at`, or the bytes there that begin none (then `valid` is false).
Utf8Char DecodeAt(std::string_view text, std::size_t at) {
  Utf8Char decoded = DecodeUtf8(text.substr(at));
  if (decoded.status == Utf8Char::Status::Incomplete) decoded.status = Utf8Char::Status::Invalid;
  return decoded;
}

}  // namespace

int CodePointWidth(char32_t codePoint) { return ClassOf(codePoint) & classes::WidthMask; }

char32_t BaseLetter(char32_t codePoint) {
  if (codePoint < 0xC0 || codePoint > 0xFFFF) return codePoint;
  const uint16_t* end = tables::BaseCodes + tables::BaseCodeCount;
  const uint16_t* found = std::lower_bound(tables::BaseCodes, end, static_cast<uint16_t>(codePoint));
  if (found == end || *found != codePoint) return codePoint;
  return tables::BaseLetters[tables::BaseLetterIndex[found - tables::BaseCodes]];
}

char32_t SimpleCaseFold(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 0x20 : codePoint;
  const uint32_t key = static_cast<uint32_t>(codePoint) << 8 | 0xFF;
  const uint32_t* end = tables::FoldRuns + tables::FoldRunCount;
  const uint32_t* run = std::upper_bound(tables::FoldRuns, end, key);
  if (run == tables::FoldRuns) return codePoint;
  --run;
  const char32_t first = *run >> 8;
  const char32_t count = (*run >> 1) & 0x7F;
  const char32_t step = (*run & 1) != 0 ? 2 : 1;
  const char32_t offset = codePoint - first;
  if (offset % step != 0 || offset / step >= count) return codePoint;
  return static_cast<char32_t>(static_cast<int32_t>(codePoint) + tables::FoldDelta[run - tables::FoldRuns]);
}

namespace {

// The search's folding looked up in the tables.
char32_t LookUpSearchFold(char32_t codePoint) {
  if (classes::IsDiacriticalMark(codePoint)) return DroppedBySearch;
  return SimpleCaseFold(BaseLetter(codePoint));
}

// The folding of the Latin, Greek and Cyrillic letters and of the marks between them (U+0000 to
// U+04FF), worked out once, where the search asks for it most: each of them without a look-up.
constexpr char32_t FoldedDirectly = 0x500;
struct DirectFolds {
  DirectFolds() {
    for (char32_t c = 0; c < FoldedDirectly; ++c) folded[c] = static_cast<char16_t>(LookUpSearchFold(c));
  }
  char16_t folded[FoldedDirectly];
};

}  // namespace

char32_t SearchFold(char32_t codePoint) {
  if (codePoint < FoldedDirectly) {
    static const DirectFolds direct;
    return direct.folded[codePoint];
  }
  return LookUpSearchFold(codePoint);
}

std::vector<char32_t> CodePointsFoldingTo(char32_t folded) {
  // The letters that fold to it: itself, and those of the folding's runs whose delta leads to it.
  std::vector<char32_t> letters{folded};
  for (std::size_t i = 0; i < tables::FoldRunCount; ++i) {
    const char32_t letter = static_cast<char32_t>(static_cast<int32_t>(folded) - tables::FoldDelta[i]);
    if (letter != folded && SimpleCaseFold(letter) == folded) letters.push_back(letter);
  }
  // Then each of them with diacritical marks.
  std::vector<char32_t> codePoints;
  for (const char32_t letter : letters) {
    if (SearchFold(letter) == folded) codePoints.push_back(letter);
  }
  for (std::size_t i = 0; i < tables::BaseCodeCount; ++i) {
    const char32_t base = tables::BaseLetters[tables::BaseLetterIndex[i]];
    if (std::find(letters.begin(), letters.end(), base) != letters.end()) codePoints.push_back(tables::BaseCodes[i]);
  }
  return codePoints;
}

TextCharacter NextCharacter(std::string_view text, std::size_t at) {
  const Utf8Char decoded = DecodeAt(text, at);
  TextCharacter character;
  character.length = decoded.length;
  if (decoded.status != Utf8Char::Status::Valid) {
    character.first = ReplacementCharacter;
    character.valid = false;
    character.uncertain = Has(ReplacementCharacter, classes::Uncertain);
    return character;
  }
  const char32_t first = decoded.codePoint;
  const uint8_t firstClass = ClassOf(first);
  character.first = first;
  character.width = std::max(firstClass & classes::WidthMask, 1);
  character.uncertain = (firstClass & classes::Uncertain) != 0;
  if (first < 0x20 || first == 0x7F) return character;  // a control stands alone
  const bool pictograph = (firstClass & classes::Pictograph) != 0;
  bool flagHalf = (firstClass & classes::RegionalIndicator) != 0;
  char32_t previous = first;
  for (std::size_t next = at + character.length; next < text.size();) {
    const Utf8Char joining = DecodeAt(text, next);
    if (joining.status != Utf8Char::Status::Valid || joining.codePoint < 0x20) break;
    const char32_t codePoint = joining.codePoint;
    const uint8_t kind = ClassOf(codePoint);
    const bool joins = (kind & classes::WidthMask) == 0 || (previous == ZeroWidthJoiner && (kind & classes::Pictograph)) ||
                       (flagHalf && (kind & classes::RegionalIndicator)) ||
                       (pictograph && (kind & classes::EmojiModifier));
    if (!joins) break;
    if ((flagHalf && (kind & classes::RegionalIndicator)) || (pictograph && codePoint == EmojiPresentation)) {
      character.width = 2;
    }
    flagHalf = false;
    character.uncertain = character.uncertain || (kind & classes::Uncertain) != 0;
    character.length += joining.length;
    previous = codePoint;
    next += joining.length;
  }
  return character;
}

int TextColumns(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = NextCharacter(text, at);
    columns += character.width;
    at += character.length;
  }
  return columns;
}

std::u32string FoldForSearch(std::string_view utf8) {
  std::u32string folded;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char decoded = DecodeUtf8(utf8.substr(at));
    at += decoded.length;
    if (decoded.status != Utf8Char::Status::Valid || decoded.codePoint == ReplacementCharacter) continue;
    if (const char32_t character = SearchFold(decoded.codePoint); character != DroppedBySearch) {
      folded.push_back(character);
    }
  }
  return folded;
}

}  // namespace selfdoc
