// Turning a text file into document lines: decoding, line ends, tabs, and the limits that a
// document line keeps. Every refusal names its line and column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/limits.hpp"

namespace selfdoc {

enum class InputEncoding { Utf8, Cp437 };

struct TextOptions {
  InputEncoding encoding = InputEncoding::Utf8;
  unsigned tabWidth = 8;  // tabs go to the next multiple of this column; 0 keeps the byte 0x09
  bool replace = false;   // store "?" for a character that cannot be stored instead of refusing
};

// A document's lines as code page 437 bytes, without their NULs.
using DocLines = std::vector<std::string>;

// One character of the input: its code point (for code page 437 input, its byte) and how many
// bytes of the input it takes.
struct Character {
  char32_t codePoint;
  std::size_t length;
};

// `text` with its control characters (C0, DEL, C1) and the bytes that are not UTF-8 written as
// \xNN or \uNNNN, safe to show on a terminal.
std::string EscapeControls(std::string_view text);

// Input bytes after which a line without a line feed is sure to have been refused as too long:
// a byte order mark, then more characters than a line holds at four bytes each.
constexpr std::size_t LongestLinePiece = 3 + 4 * (static_cast<std::size_t>(limits::MaxLineLength) + 1);

// Makes the lines of a text handed over in pieces, so that a text is read only as far as it can
// be packed. Lines end at LF, a CR right before the LF is dropped, and a last line without a
// line end still counts; UTF-8 input loses a leading byte order mark. Throws PackError
// "NAME:LINE:COLUMN: what is wrong" for what a document cannot hold, columns counting
// characters from 1.
class TextConverter {
 public:
  TextConverter(const TextOptions& options, std::string_view name);

  // The next piece of the text. A piece ends with a line feed, or at the end of the text, or
  // is at least LongestLinePiece bytes long: no character and no CR LF is split between pieces.
  void Take(std::string_view piece);

  // The lines, once the last piece has been taken.
  DocLines Finish();

 private:
  Character NextCharacter() const;
  void TakeCharacter(const Character& character);
  uint8_t StoredByte(const Character& character) const;
  std::optional<uint8_t> ByteFor(char32_t codePoint) const;
  std::string WhyNotStored(const Character& character) const;
  void ExpandTab();
  void Append(uint8_t byte);
  void StartLine();
  void FinishLine();
  [[noreturn]] void Refuse(const std::string& what) const;

  const TextOptions options_;
  std::string name_;
  std::string_view text_;     // the piece being read
  std::size_t position_ = 0;  // byte offset in text_ of the character being read
  bool atStart_ = true;       // no piece has been taken yet
  uint32_t lineNumber_ = 1;   // the line being read, from 1
  uint32_t column_ = 1;       // its column in that line, from 1
  bool lineStarted_ = false;  // a character of the current line has been seen
  std::string line_;
  DocLines lines_;
};

}  // namespace selfdoc
