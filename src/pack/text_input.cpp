#include "pack/text_input.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "text/doc_format.hpp"
#include "text/limits.hpp"
#include "pack/pack_error.hpp"
#include "text/cp437.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ReplaceHint = " (--replace stores \"?\" instead)";
static_assert(limits::MaxLineCount == 16382 && limits::MaxLineLength == 65534, "the messages below name the limits");
constexpr std::string_view TooManyLines = "more than 16,382 lines";
constexpr std::string_view LineTooLong = "line longer than 65,534 characters";

// One character of the input: its code point (for code page 437 input, its byte) and how many
// bytes of the input it takes.
struct Character {
  char32_t codePoint;
  std::size_t length;
};

uint8_t ByteAt(std::string_view text, std::size_t at) { return static_cast<uint8_t>(text[at]); }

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

std::string Hex(unsigned value, const char* format) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

class TextConverter {
 public:
  TextConverter(std::string_view text, const TextOptions& options, std::string_view name)
      : text_(text), options_(options), name_(name) {}

  DocLines Run() {
    if (options_.encoding == InputEncoding::Utf8 && text_.starts_with(ByteOrderMark)) {
      position_ = ByteOrderMark.size();
    }
    while (position_ < text_.size()) {
      const Character character = NextCharacter();
      Take(character);
      position_ += character.length;
    }
    if (lineStarted_) FinishLine();
    return std::move(lines_);
  }

 private:
  Character NextCharacter() {
    if (options_.encoding == InputEncoding::Cp437) return {ByteAt(text_, position_), 1};
    const std::optional<Character> character = DecodeUtf8(text_, position_);
    if (!character) {
      Refuse("malformed UTF-8 at byte " + Hex(ByteAt(text_, position_), "0x%02X") +
             "; for code page 437 text give --encoding cp437");
    }
    return *character;
  }

  void Take(const Character& character) {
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

  // The byte that stands for the character in the document, or "?" when --replace allows it.
  uint8_t StoredByte(const Character& character) const {
    if (const std::optional<uint8_t> byte = ByteFor(character.codePoint)) return *byte;
    if (options_.replace) return '?';
    Refuse(WhyNotStored(character) + std::string(ReplaceHint));
  }

  std::optional<uint8_t> ByteFor(char32_t codePoint) const {
    if (options_.encoding == InputEncoding::Utf8) return Cp437FromCodePoint(codePoint);
    if (codePoint == 0) return std::nullopt;  // code page 437 input: every byte but NUL as it is
    return static_cast<uint8_t>(codePoint);
  }

  std::string WhyNotStored(const Character& character) const {
    const char32_t codePoint = character.codePoint;
    if (codePoint == 0) return "NUL character";
    if (codePoint == '\r') return "carriage return without a line feed";
    if (codePoint < 0x20 || codePoint == 0x7F) return "control character " + Hex(codePoint, "U+%04X");
    return Hex(codePoint, "U+%04X") + " '" + std::string(text_.substr(position_, character.length)) +
           "' has no code page 437 glyph";
  }

  void ExpandTab() {
    const std::size_t blanks = options_.tabWidth - line_.size() % options_.tabWidth;
    if (line_.size() + blanks > limits::MaxLineLength) Refuse(std::string(LineTooLong));
    line_.append(blanks, ' ');
  }

  void Append(uint8_t byte) {
    if (line_.size() == limits::MaxLineLength) Refuse(std::string(LineTooLong));
    line_.push_back(static_cast<char>(byte));
  }

  void StartLine() {
    if (lines_.size() == limits::MaxLineCount) Refuse(std::string(TooManyLines));
    lineStarted_ = true;
  }

  void FinishLine() {
    lines_.push_back(std::move(line_));
    line_.clear();
    lineStarted_ = false;
    ++lineNumber_;
    column_ = 1;
  }

  [[noreturn]] void Refuse(const std::string& what) const {
    throw PackError(std::string(name_) + ":" + std::to_string(lineNumber_) + ":" + std::to_string(column_) +
                    ": " + what);
  }

  std::string_view text_;
  const TextOptions& options_;
  std::string_view name_;
  std::size_t position_ = 0;  // byte offset in text_ of the character being read
  uint32_t lineNumber_ = 1;   // the line being read, from 1
  uint32_t column_ = 1;       // its column in that line, from 1
  bool lineStarted_ = false;  // a character of the current line has been seen
  std::string line_;
  DocLines lines_;
};

}  // namespace

DocLines ConvertText(std::string_view text, const TextOptions& options, std::string_view name) {
  return TextConverter(text, options, name).Run();
}

}  // namespace selfdoc
