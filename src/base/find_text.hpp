// Finding a folded text in a block of text lines regardless of letter case, and a byte, at memory
// speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selfdoc {

// What FindFolded returns when there is no match.
inline constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

// The offset of the first place at or after `start` where the `size` bytes of `text`, each folded
// as FoldByte does, hold `pattern` (already folded), or NotFound. A match never includes a NUL, so
// that it never runs from one line into the next; an empty pattern, or one that holds a NUL, is
// never found. Reads no byte outside text[0, size).
//
// FoldUpperLine and FindInLine, the search's two steps on each line (fold the line, then look for
// the text in it), are this one function: on the lines of a document it finds the first match
// that the two steps, line after line, would find, in one pass over the data at memory speed.
std::size_t FindFolded(const uint8_t* text, std::size_t size, std::size_t start, std::string_view pattern);

// The offset of the first `byte` in the `size` bytes of `text`, or NotFound: memchr, at memory speed
// also where the C library's goes a word at a time (musl's). Reads no byte outside text[0, size).
std::size_t FindByte(const uint8_t* text, std::size_t size, uint8_t byte);

}  // namespace selfdoc
