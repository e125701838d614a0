#include "base/shown_text.hpp"

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace selfdoc {

std::string_view ShownCharacter(std::string_view text, const TextCharacter& character) {
  if (!character.valid) return ReplacementUtf8;
  if (character.first < 0x20) return GlyphUtf8(static_cast<uint8_t>(character.first));
  if (IsControl(character.first)) return ReplacementUtf8;  // DEL and C1
  return text.substr(0, character.length);
}

char AsciiForm(std::string_view character) {
  const Utf8Char decoded = DecodeUtf8(character);
  if (decoded.status != Utf8Char::Status::Valid) return '?';
  if (const std::optional<uint8_t> byte = Cp437FromCodePoint(decoded.codePoint)) return AsciiStandIn(*byte);
  const char32_t base = BaseLetter(decoded.codePoint);
  return base >= 0x20 && base < 0x7F ? static_cast<char>(base) : '?';
}

std::string TerminalText(std::string_view text, TextEncoding encoding, bool utf8) {
  if (encoding == TextEncoding::Cp437) return GlyphText(text, utf8);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\r' || text[at] == '\n') {
      out += text[at++];
      continue;
    }
    const TextCharacter character = NextCharacter(text, at);
    const std::string_view shown = ShownCharacter(text.substr(at), character);
    if (utf8) {
      out += shown;
    } else {
      out.append(static_cast<std::size_t>(character.width), AsciiForm(shown));
    }
    at += character.length;
  }
  return out;
}

}  // namespace selfdoc
