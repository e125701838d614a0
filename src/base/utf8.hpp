// The one UTF-8 codec. Decoding is strict: overlong forms, surrogates, values beyond U+10FFFF and
// stray continuation bytes are invalid; this is the one place that decides what is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace selfdoc {

struct Utf8Char {
  enum class Status {
    Valid,       // `codePoint` takes `length` bytes
    Invalid,     // the first `length` bytes start no character (skip them)
    Incomplete,  // the bytes so far begin a character that needs more bytes
  };
  Status status;
  char32_t codePoint;
  std::size_t length;
};

// Decodes the character at the start of `bytes` (not empty).
Utf8Char DecodeUtf8(std::span<const uint8_t> bytes);
inline Utf8Char DecodeUtf8(std::string_view text) {
  return DecodeUtf8(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The UTF-8 form of a code point below U+10000: one to three bytes.
struct Utf8Bytes {
  char bytes[3];
  uint8_t length;
};
constexpr Utf8Bytes EncodeUtf8(char32_t codePoint) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits & 0xFF); };
  if (codePoint < 0x80) return {{byte(codePoint), 0, 0}, 1};
  if (codePoint < 0x800) return {{byte(0xC0 | (codePoint >> 6)), byte(0x80 | (codePoint & 0x3F)), 0}, 2};
  return {{byte(0xE0 | (codePoint >> 12)), byte(0x80 | ((codePoint >> 6) & 0x3F)), byte(0x80 | (codePoint & 0x3F))},
          3};
}

// The code points of UTF-8 text: its bytes that begin one.
int CharacterCount(std::string_view utf8);

// UTF-8 text as a code point at a time: any code point, in one to four bytes.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace selfdoc
