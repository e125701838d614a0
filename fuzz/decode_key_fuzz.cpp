// The key decoder on arbitrary terminal input: every call must take at least one byte and no
// more than it was given, and ask for more only while more may follow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "terminal/key_decoder.hpp"

namespace {

using selfdoc::DecodeKey;
using selfdoc::KeyDecode;

// Decodes the first key of `pending` as the terminal backend does: with more bytes expected, and
// once the wait has run out when the decoder asks for more. Returns the bytes taken.
std::size_t DecodeOne(std::span<const uint8_t> pending) {
  KeyDecode decoded = DecodeKey(pending, true);
  if (decoded.kind == KeyDecode::Kind::NeedMore) {
    if (decoded.used != 0) std::abort();
    decoded = DecodeKey(pending, false);
    if (decoded.kind == KeyDecode::Kind::NeedMore) std::abort();
  }
  if (decoded.used < 1 || decoded.used > pending.size()) std::abort();
  return decoded.used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> input(data, size);
  for (std::size_t at = 0; at < size;) at += DecodeOne(input.subspan(at));
  return 0;
}
