// String services: case folding for the search, and the copying, padding and centring the
// drawing needs. Text is code page 437, one byte per character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace selfdoc {

// Upper-case forms of the code page 437 letters 0x80 to 0xA5, in order.
extern const std::array<uint8_t, 38> FoldTable;

// The upper-case form of one byte: a-z to A-Z, 0x80-0xA5 through FoldTable, all else unchanged.
uint8_t FoldByte(uint8_t byte);
// The string with each byte folded.
std::string FoldUpper(std::string_view text);
// Writes the `count` bytes of `line`, each folded, to `dest` (which may be `line` itself).
void FoldUpperLine(const uint8_t* line, uint8_t* dest, std::size_t count);
// The 0-based offset of the leftmost occurrence of `pattern` in the first `length` bytes of `text`,
// or -1; an empty pattern is never found.
int32_t FindInLine(std::string_view pattern, const uint8_t* text, std::size_t length);

// The characters of the NUL-terminated `source` from 0-based position `start` on, at most `count`
// of them: empty when `start` lies beyond the end.
std::string_view ZCopyRange(const uint8_t* source, uint16_t start, uint16_t count);
// At most the first 255 characters of a text.
std::string_view ZToString(std::string_view text);
// The text with blanks appended up to `width` characters; a longer text comes back unchanged.
std::string PadRight(std::string_view text, uint8_t width);
// The text centred in `width` characters, an odd blank going to the right; a text of `width` or
// more characters comes back unchanged.
std::string CenterText(std::string_view text, uint8_t width);

}  // namespace selfdoc
