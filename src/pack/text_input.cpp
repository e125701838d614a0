#include "pack/text_input.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "pack/pack_error.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"
#include "text/utf8.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ReplaceHint = " (--replace stores \"?\" instead)";
static_assert(limits::MaxLineCount == 16382 && limits::MaxLineLength == 65534, "the messages below name the limits");
constexpr std::string_view TooManyLines = "more than 16,382 lines";
constexpr std::string_view LineTooLong = "line longer than 65,534 characters";

uint8_t ByteAt(std::string_view text, std::size_t at) { return static_cast<uint8_t>(text[at]); }

std::string Hex(unsigned value, const char* format) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

// The UTF-8 character at `at`; nullopt for a malformed, overlong or cut-off sequence, a surrogate
// or a value beyond U+10FFFF.
std::optional<Character> DecodeUtf8(std::string_view text, std::size_t at) {
  const uint8_t lead = ByteAt(text, at);
  if (lead < 0x80) return Character{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const uint8_t next = ByteAt(text, at + k);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return Character{value, length};
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Utf8Char character = selfdoc::DecodeUtf8(text);
    if (character.status != Utf8Char::Status::Valid) {
      shown += Hex(ByteAt(text, 0), "\\x%02X");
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

TextConverter::TextConverter(const TextOptions& options, std::string_view name)
    : options_(options), name_(name) {}

void TextConverter::Take(std::string_view piece) {
  text_ = piece;
  position_ = 0;
  if (atStart_ && options_.encoding == InputEncoding::Utf8 && text_.starts_with(ByteOrderMark)) {
    position_ = ByteOrderMark.size();
  }
  atStart_ = false;
  while (position_ < text_.size()) {
    const Character character = NextCharacter();
    TakeCharacter(character);
    position_ += character.length;
  }
}

DocLines TextConverter::Finish() {
  if (lineStarted_) FinishLine();
  return std::move(lines_);
}

Character TextConverter::NextCharacter() const {
  if (options_.encoding == InputEncoding::Cp437) return {ByteAt(text_, position_), 1};
  const std::optional<Character> character = DecodeUtf8(text_, position_);
  if (!character) {
    Refuse("malformed UTF-8 at byte " + Hex(ByteAt(text_, position_), "0x%02X") +
           "; for code page 437 text give --encoding cp437");
  }
  return *character;
}

void TextConverter::TakeCharacter(const Character& character) {
  if (!lineStarted_) StartLine();
  switch (character.codePoint) {
    case '\n': FinishLine(); return;
    case '\r':
      if (position_ + 1 < text_.size() && text_[position_ + 1] == '\n') return;  // CR LF
      break;
    case '\t':
      if (options_.tabWidth > 0) {
        ExpandTab();
      } else {
        Append('\t');  // kept, shown as its glyph
      }
      ++column_;
      return;
  }
  Append(StoredByte(character));
  ++column_;
}

uint8_t TextConverter::StoredByte(const Character& character) const {
  if (const std::optional<uint8_t> byte = ByteFor(character.codePoint)) return *byte;
  if (options_.replace) return '?';
  Refuse(WhyNotStored(character) + std::string(ReplaceHint));
}

std::optional<uint8_t> TextConverter::ByteFor(char32_t codePoint) const {
  if (options_.encoding == InputEncoding::Utf8) return Cp437FromCodePoint(codePoint);
  if (codePoint == 0) return std::nullopt;  // code page 437 input: every byte but NUL as it is
  return static_cast<uint8_t>(codePoint);
}

// Why a character cannot be stored; a character is quoted only where it is no control.
std::string TextConverter::WhyNotStored(const Character& character) const {
  const char32_t codePoint = character.codePoint;
  if (codePoint == 0) return "NUL character";
  if (codePoint == '\r') return "carriage return without a line feed";
  if (IsControl(codePoint)) return "control character " + Hex(codePoint, "U+%04X");
  return Hex(codePoint, "U+%04X") + " '" + std::string(text_.substr(position_, character.length)) +
         "' has no code page 437 glyph";
}

void TextConverter::ExpandTab() {
  const std::size_t blanks = options_.tabWidth - line_.size() % options_.tabWidth;
  if (line_.size() + blanks > limits::MaxLineLength) Refuse(std::string(LineTooLong));
  line_.append(blanks, ' ');
}

void TextConverter::Append(uint8_t byte) {
  if (line_.size() == limits::MaxLineLength) Refuse(std::string(LineTooLong));
  line_.push_back(static_cast<char>(byte));
}

void TextConverter::StartLine() {
  if (lines_.size() == limits::MaxLineCount) Refuse(std::string(TooManyLines));
  lineStarted_ = true;
}

void TextConverter::FinishLine() {
  lines_.push_back(std::move(line_));
  line_.clear();
  lineStarted_ = false;
  ++lineNumber_;
  column_ = 1;
}

void TextConverter::Refuse(const std::string& what) const {
  throw PackError(std::string(name_) + ":" + std::to_string(lineNumber_) + ":" + std::to_string(column_) +
                  ": " + what);
}

}  // namespace selfdoc
