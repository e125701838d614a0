// Turns the bytes a terminal sends into PC key words: scan code in the high byte, character code
// in the low byte (0 for extended keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/keys.hpp"

namespace selfdoc {

struct KeyDecode {
  enum class Kind {
    Key,         // `word` is a key; `used` bytes were taken
    Text,        // `character` arrived as UTF-8: a character whatever its value
    PasteStart,  // a bracketed paste begins (CSI 200 ~); its bytes follow up to CSI 201 ~
    NeedMore,    // the bytes so far begin a longer sequence; wait for more (nothing taken)
    Skip,        // `used` bytes were taken and give no key (bytes that are not UTF-8, a control)
  };
  Kind kind;
  KeyWord word;
  std::size_t used;
  char32_t character = 0;
};

// Decodes the first key in `pending` (not empty). With `moreMayFollow` false (the short wait after
// an ESC or a partial sequence has run out) the result is never NeedMore: a lone ESC is Esc, a
// cut-off sequence one Unknown key, a cut-off UTF-8 character skipped.
KeyDecode DecodeKey(std::span<const uint8_t> pending, bool moreMayFollow);

// Where the bytes of a bracketed paste end, in the bytes that followed its start: the first
// `textLength` bytes of `pending` are the paste's, `used` bytes are taken (the end marker CSI 201 ~
// included when `ended`). Bytes that may begin the end marker are left until more arrive.
struct PasteScan {
  std::size_t textLength;
  std::size_t used;
  bool ended;
};
PasteScan ScanPaste(std::span<const uint8_t> pending);

// A paste's bytes as UTF-8 text: line ends, control characters and bytes that are not UTF-8
// dropped.
std::string PastedText(std::span<const uint8_t> bytes);

}  // namespace selfdoc
