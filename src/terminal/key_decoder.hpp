// Turns the bytes a terminal sends into PC key words: scan code in the high byte, character code
// in the low byte (0 for extended keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/keys.hpp"

namespace selfdoc {

struct KeyDecode {
  enum class Kind {
    Key,       // `word` is a key; `used` bytes were taken
    NeedMore,  // the bytes so far begin a longer sequence; wait for more (nothing taken)
    Skip,      // `used` bytes were taken and give no key (a character with no code page 437 glyph)
  };
  Kind kind;
  KeyWord word;
  std::size_t used;
};

// Decodes the first key in `pending` (not empty). With `moreMayFollow` false (the short wait after
// an ESC or a partial sequence has run out) the result is never NeedMore: a lone ESC is Esc, a
// cut-off sequence one Unknown key, a cut-off UTF-8 character skipped.
KeyDecode DecodeKey(std::span<const uint8_t> pending, bool moreMayFollow);

}  // namespace selfdoc
