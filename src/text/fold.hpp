// Case folding for the search: code page 437 text upper-cased byte by byte, and finding a folded
// pattern in folded text.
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
int FindInLine(std::string_view pattern, const uint8_t* text, std::size_t length);

}  // namespace selfdoc
