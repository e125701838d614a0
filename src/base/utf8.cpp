#include "base/utf8.hpp"

namespace selfdoc {
namespace {

// The length of the character a lead byte starts, 0 when it starts none.
std::size_t LengthOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether a byte may follow the lead byte as its first continuation (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool ValidSecondByte(uint8_t lead, uint8_t byte) {
  switch (lead) {
    case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
    case 0xED: return byte >= 0x80 && byte <= 0x9F;
    case 0xF0: return byte >= 0x90 && byte <= 0xBF;
    case 0xF4: return byte >= 0x80 && byte <= 0x8F;
    default: return byte >= 0x80 && byte <= 0xBF;
  }
}

}  // namespace

Utf8Char DecodeUtf8(std::span<const uint8_t> bytes) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return {Utf8Char::Status::Valid, lead, 1};
  const std::size_t length = LengthOf(lead);
  if (length == 0) return {Utf8Char::Status::Invalid, 0, 1};
  char32_t codePoint = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Utf8Char::Status::Incomplete, 0, i};
    const uint8_t byte = bytes[i];
    const bool valid = i == 1 ? ValidSecondByte(lead, byte) : (byte & 0xC0) == 0x80;
    if (!valid) return {Utf8Char::Status::Invalid, 0, i};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return {Utf8Char::Status::Valid, codePoint, length};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    const Utf8Bytes bytes = EncodeUtf8(codePoint);
    out.append(bytes.bytes, bytes.length);
    return;
  }
  out += static_cast<char>(0xF0 | (codePoint >> 18));
  out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

int CharacterCount(std::string_view utf8) {
  int count = 0;
  for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace selfdoc
