#include "pack/stored_text.hpp"

#include "base/cp437.hpp"

namespace selfdoc {

std::string Cp437AsUtf8(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  for (const char byte : stored) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '\0' || byte == '\t' || (code >= 0x20 && code < 0x7F)) {
      text += byte;
    } else {
      text += GlyphUtf8(code);
    }
  }
  return text;
}

}  // namespace selfdoc
