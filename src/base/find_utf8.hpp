// Finding a text in the lines of a UTF-8 document regardless of case and of the diacritical marks
// of Latin, Greek and Cyrillic letters: the search text and each line compared as SearchFold
// folds them (base/unicode.hpp), at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.hpp"

namespace selfdoc {

// A place in the text that holds the pattern: its first byte, and the bytes it takes (the
// diacritical marks that follow its last character included).
struct TextMatch {
  std::size_t offset;
  std::size_t length;
};

// The first place at or after `start` where the `size` bytes of `text`, folded, hold `pattern`
// (FoldForSearch's), as decoding each line from its start and comparing would find it; its
// `offset` is NotFound where there is none. A match begins at a character, never includes a NUL
// (so never runs from one line into the next), and an empty pattern is never found. Reads no byte
// outside text[0, size).
TextMatch FindFoldedUtf8(const uint8_t* text, std::size_t size, std::size_t start, std::u32string_view pattern);

}  // namespace selfdoc
