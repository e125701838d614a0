/*
 * Take walks a piece one character at a time: NextCharacter decodes at position_ without moving
 * it, TakeCharacter acts on the result, and position_ advances only afterwards. The lookahead for
 * CR LF, WhyNotStored and Refuse depend on that order, since they look at the character still
 * being read. A line gathers in line_ until FinishLine moves it to lines_. Finish closes a last
 * line without a line feed and moves the lines out, so it comes once, after the last Take.
 */
#include "pack/text_input.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "pack/pack_error.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"
#include "text/strings.hpp"
#include "text/utf8.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ReplaceHint = " (--replace stores \"?\" instead)";

std::string TooManyLines() { return "more than " + GroupedNumber(limits::MaxLineCount) + " lines"; }
std::string LineTooLong() { return "line longer than " + GroupedNumber(limits::MaxLineLength) + " characters"; }

uint8_t ByteAt(std::string_view text, std::size_t at) { return static_cast<uint8_t>(text[at]); }

// `format` must take exactly one unsigned value; a result beyond 15 characters would be cut.
std::string Hex(unsigned value, const char* format) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Utf8Char character = DecodeUtf8(text);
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
  // Checked for the first piece alone; code page 437 input keeps these three bytes as characters.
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
  // The byte serves as the code point, so LF, CR and tab take the same path in TakeCharacter for
  // both encodings.
  if (options_.encoding == InputEncoding::Cp437) return {ByteAt(text_, position_), 1};
  const Utf8Char character = DecodeUtf8(text_.substr(position_));
  if (character.status != Utf8Char::Status::Valid) {
    Refuse("malformed UTF-8 at byte " + Hex(ByteAt(text_, position_), "0x%02X") +
           "; for code page 437 text give --encoding cp437");
  }
  return {character.codePoint, character.length};
}

void TextConverter::TakeCharacter(const Character& character) {
  // A line starts with its first character, not after the previous LF, so a text ending in LF
  // gains no empty last line and the line limit is tested only when another line really begins.
  if (!lineStarted_) StartLine();
  switch (character.codePoint) {
    case '\n': FinishLine(); return;
    case '\r':
      // The CR is neither stored nor counted. Looking one byte ahead is enough because Take's
      // pieces never split a CR LF.
      if (position_ + 1 < text_.size() && text_[position_ + 1] == '\n') return;  // CR LF
      break;
    case '\t':
      if (options_.tabWidth > 0) {
        ExpandTab();
      } else {
        Append('\t');  // kept, shown as its glyph
      }
      // A tab is one column in messages, however many blanks it stored, so column_ can lag behind
      // line_.size().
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
  // Refused, or stored as "?" with replace, because document lines hold no NULs.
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
  // With tabWidth 8 and 10 characters in line_, 8 - 10 % 8 gives 6 blanks, up to 16; at 16 a tab
  // adds a full 8. tabWidth must not be 0 here, which TakeCharacter sees to.
  const std::size_t blanks = options_.tabWidth - line_.size() % options_.tabWidth;
  if (line_.size() + blanks > limits::MaxLineLength) Refuse(LineTooLong());
  line_.append(blanks, ' ');
}

void TextConverter::Append(uint8_t byte) {
  if (line_.size() == limits::MaxLineLength) Refuse(LineTooLong());
  line_.push_back(static_cast<char>(byte));
}

void TextConverter::StartLine() {
  // Tested before the line begins, so exactly MaxLineCount lines are accepted.
  if (lines_.size() == limits::MaxLineCount) Refuse(TooManyLines());
  lineStarted_ = true;
}

void TextConverter::FinishLine() {
  lines_.push_back(std::move(line_));
  // A moved-from string has no specified content, so it is emptied before the next line uses it.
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
