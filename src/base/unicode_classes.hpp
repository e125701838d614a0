// The kinds of character that the Unicode tables tell apart (base/unicode_tables.hpp), as bits of
// one class byte: the width on a terminal, and what a terminal may show otherwise.
#pragma once

#include <cstdint>

namespace selfdoc::unicode_classes {

constexpr uint8_t WidthMask = 0x03;          // 0, 1 or 2 columns
constexpr uint8_t Uncertain = 0x04;          // terminals disagree on its width
constexpr uint8_t Pictograph = 0x08;         // an emoji, or a pictograph that may show as one
constexpr uint8_t RegionalIndicator = 0x10;  // half of a flag
constexpr uint8_t EmojiModifier = 0x20;      // a skin tone, which joins the emoji before it

}  // namespace selfdoc::unicode_classes
