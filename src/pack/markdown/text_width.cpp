#include "pack/markdown/text_width.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "base/unicode.hpp"

namespace selfdoc {
namespace {

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// What a character is to the breaks of text without blanks, by utf8proc's categories and the
// shared width table.
enum class BreakClass { Other, Ideograph, Opening, Closing };

bool IsHangul(const utf8proc_property_t& property) {
  switch (property.boundclass) {
    case UTF8PROC_BOUNDCLASS_L:
    case UTF8PROC_BOUNDCLASS_V:
    case UTF8PROC_BOUNDCLASS_T:
    case UTF8PROC_BOUNDCLASS_LV:
    case UTF8PROC_BOUNDCLASS_LVT: return true;
    default: return false;
  }
}

// Ideographs and kana are the wide letters, Hangul aside (Korean breaks at its blanks). Opening
// punctuation is the open brackets and initial quotes; closing punctuation the close brackets,
// final quotes and the wide marks of East Asian text (、。，！？). Wide as utf8proc has it, the
// source of the width table.
BreakClass BreakClassOf(const utf8proc_property_t& property) {
  const bool wide = property.charwidth == 2;
  switch (property.category) {
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_LM: return wide && !IsHangul(property) ? BreakClass::Ideograph : BreakClass::Other;
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PI: return BreakClass::Opening;
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PF: return BreakClass::Closing;
    case UTF8PROC_CATEGORY_PO: return wide ? BreakClass::Closing : BreakClass::Other;
    default: return BreakClass::Other;
  }
}

}  // namespace

int TextWidth(std::string_view text) { return TextColumns(text); }

std::size_t FittingStart(std::string_view text, int columns) {
  std::size_t at = 0;
  for (int taken = 0; at < text.size();) {
    const TextCharacter character = NextCharacter(text, at);
    if (taken + character.width > columns) break;
    taken += character.width;
    at += character.length;
  }
  return at;
}

std::string PaddedRight(std::string_view text, int width) {
  return std::string(text) + Blanks(width - TextWidth(text));
}

std::string Centred(std::string_view text, int width) {
  const int room = width - TextWidth(text);
  return Blanks(room / 2) + std::string(text) + Blanks(room - room / 2);
}

std::string PaddedLeft(std::string_view text, int width) {
  return Blanks(width - TextWidth(text)) + std::string(text);
}

// One of the two is wide, so that Latin text keeps its brackets and quotes together (")“").
bool BreaksBetween(char32_t before, char32_t after) {
  constexpr char32_t FirstWide = 0x1100;  // no character before it takes two columns
  if (before < FirstWide && after < FirstWide) return false;
  const utf8proc_property_t& beforeProperty = *utf8proc_get_property(static_cast<utf8proc_int32_t>(before));
  const utf8proc_property_t& afterProperty = *utf8proc_get_property(static_cast<utf8proc_int32_t>(after));
  if (beforeProperty.charwidth != 2 && afterProperty.charwidth != 2) return false;
  const BreakClass first = BreakClassOf(beforeProperty);
  const BreakClass second = BreakClassOf(afterProperty);
  return (first == BreakClass::Ideograph || first == BreakClass::Closing) &&
         (second == BreakClass::Ideograph || second == BreakClass::Opening);
}

}  // namespace selfdoc
