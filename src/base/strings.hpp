// String services for drawing: copying part of a line, padding and centring. Text is code page
// 437, one byte per character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selfdoc {

// The characters of the NUL-terminated `source` from 0-based position `start` on, at most `count`
// of them: empty when `start` lies beyond the end.
std::string_view ZCopyRange(const uint8_t* source, int start, int count);
// The text as a length-counted string holds it: its first MaxStringLength (255) characters, the
// rest cut off.
std::string_view ZToString(std::string_view text);
// The text with blanks appended up to `width` characters; a longer text comes back unchanged.
std::string PadRight(std::string_view text, int width);
// The text centred in `width` characters, an odd blank going to the right; a text of `width` or
// more characters comes back unchanged.
std::string CenterText(std::string_view text, int width);

// A count with its thousands grouped by commas, as messages show limits: 16382 as "16,382".
std::string GroupedNumber(int count);

}  // namespace selfdoc
