// Case folding for the search: code page 437 text upper-cased byte by byte. The search itself
// (base/find_text.hpp) finds what folding each line and looking for the folded text in it would.
#pragma once

#include <array>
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
}  // namespace selfdoc
