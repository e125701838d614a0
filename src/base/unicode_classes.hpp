// The kinds of character that the Unicode tables tell apart (base/unicode_tables.hpp), as bits of
// one class byte: the width on a terminal, and what a terminal may show otherwise; and the marks
// the search drops.
#pragma once

#include <cstdint>

namespace selfdoc::unicode_classes {

constexpr uint8_t WidthMask = 0x03;          // 0, 1 or 2 columns
constexpr uint8_t Uncertain = 0x04;          // terminals disagree on its width
constexpr uint8_t Pictograph = 0x08;         // an emoji, or a pictograph that may show as one
constexpr uint8_t RegionalIndicator = 0x10;  // half of a flag
constexpr uint8_t EmojiModifier = 0x20;      // a skin tone, which joins the emoji before it

// The combining diacritical marks, which the search drops (and the tables' base letters are
// made without): U+0300 to U+036F and their extended, supplement, symbol and half-mark blocks.
constexpr bool IsDiacriticalMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace selfdoc::unicode_classes
