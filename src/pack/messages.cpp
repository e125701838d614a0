#include "pack/messages.hpp"

#include <cstdint>
#include <cstdio>

#include "pack/pack_error.hpp"
#include "base/strings.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

// `format` must take exactly one unsigned; even eight hex digits behind a two-character prefix fit
// the buffer.
std::string Hex(unsigned value, const char* format) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string PositionText(InputPosition at) { return std::to_string(at.line) + ":" + std::to_string(at.column); }

std::string EscapeControls(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Utf8Char character = DecodeUtf8(text);
    if (character.status != Utf8Char::Status::Valid) {
      // Only one byte is dropped, so decoding starts again at the next one. The cast keeps a byte
      // such as 0xE9 from being sign-extended to FFFFFFE9.
      shown += Hex(static_cast<uint8_t>(text[0]), "\\x%02X");
      text.remove_prefix(1);
      continue;
    }
    if (IsControl(character.codePoint)) {
      shown += Hex(character.codePoint, character.codePoint < 0x80 ? "\\x%02X" : "\\u%04X");
    } else {
      shown += text.substr(0, character.length);
    }
    text.remove_prefix(character.length);
  }
  return shown;
}

std::string CodePointText(char32_t codePoint) { return Hex(codePoint, "U+%04X"); }

std::string Counted(int count, std::string_view noun) {
  return GroupedNumber(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string ListWithMore(const std::vector<std::string>& items, int total) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
  const int more = total - static_cast<int>(items.size());
  if (more > 0) list += " and " + GroupedNumber(more) + " more";
  return list;
}

void RefuseAt(std::string_view name, InputPosition at, const std::string& what) {
  throw PackError(std::string(name) + ":" + PositionText(at) + ": " + what);
}

void RefuseBinary(std::string_view name, const std::string& shownBy) {
  throw PackError(std::string(name) + ": a binary file, not text (" + shownBy + ")");
}

}  // namespace selfdoc
