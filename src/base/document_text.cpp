#include "base/document_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/cp437.hpp"

namespace selfdoc {
namespace {

// Whether the eight bytes of `word` are all printable ASCII (0x20 to 0x7E), each its own glyph:
// none has its top bit set, none becomes 0x80 or more by adding 1 (0x7F), and none borrows when
// 0x20 is taken from it (below 0x20).
bool AllPrintableAscii(uint64_t word) {
  constexpr uint64_t Ones = 0x0101010101010101;
  constexpr uint64_t TopBits = Ones * 0x80;
  return ((word | (word + Ones) | ((word - Ones * 0x20) & ~word)) & TopBits) == 0;
}

}  // namespace

std::string DocumentText(std::string_view data, TextEncoding encoding, bool utf8) {
  if (encoding == TextEncoding::Utf8) {
    std::string text(data);
    std::replace(text.begin(), text.end(), '\0', '\n');
    return text;
  }
  if (!utf8) {
    std::string text;
    text.reserve(data.size());
    for (const char byte : data) text += byte == '\0' ? '\n' : AsciiStandIn(static_cast<uint8_t>(byte));
    return text;
  }
  // Each byte's text in four bytes, its length in the last: the NUL that ends a line as LF.
  static const std::array<std::array<char, 4>, 256> Texts = [] {
    std::array<std::array<char, 4>, 256> texts{};
    for (std::size_t byte = 0; byte < texts.size(); ++byte) {
      const std::string_view glyph = byte == 0 ? "\n" : GlyphUtf8(static_cast<uint8_t>(byte));
      std::copy(glyph.begin(), glyph.end(), texts[byte].begin());
      texts[byte][3] = static_cast<char>(glyph.size());
    }
    return texts;
  }();
  std::string text(data.size() * 3 + 1, '\0');  // a glyph takes at most 3 bytes of UTF-8
  std::size_t length = 0;
  for (std::size_t i = 0; i < data.size();) {
    uint64_t word;
    if (i + sizeof word <= data.size()) {
      std::memcpy(&word, data.data() + i, sizeof word);
      if (AllPrintableAscii(word)) {
        std::memcpy(text.data() + length, &word, sizeof word);
        length += sizeof word;
        i += sizeof word;
        continue;
      }
    }
    const std::array<char, 4>& glyph = Texts[static_cast<uint8_t>(data[i++])];
    std::memcpy(text.data() + length, glyph.data(), glyph.size());
    length += static_cast<std::size_t>(glyph[3]);
  }
  text.resize(length);
  return text;
}

}  // namespace selfdoc
