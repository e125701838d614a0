// What the stages of the packer's input hand on to one another, and where in the input it stands.
// The chain, which pack/text_pipeline.cpp builds once from the options:
//
//   text:               bytes -> Decoder -> Controls -> Glyphs -> Lines -> DocumentWriter
//   code page 437 text: bytes -> Decoder -> Cp437Lines --------> Lines -> DocumentWriter
//   Markdown:           bytes -> Decoder -> Controls -> MarkdownText => Lines -> DocumentWriter
//   code page 437 Markdown:
//                       bytes -> Decoder -> Cp437AsText -> Controls -> MarkdownText => Lines ...
//
// Each stage is fed a bounded piece at a time and keeps only what it needs across pieces, so that
// no stage holds the whole text but MarkdownText: the parser takes the text whole, so it is
// gathered, and once it has ended laid out as a page (pack/markdown; each element's text stored
// by the glyph stage's converter) whose lines go to Lines (=>). Positions travel with the text:
// every message names LINE:COLUMN of the input file, columns counting characters from 1.
//
// What is stored is code page 437 or UTF-8 (--charset). Under auto the text is stored in code
// page 437 until the glyph stage meets the first character without a glyph there; from that
// character on it is UTF-8, and UseUtf8 goes down the chain: Lines and DocumentWriter turn what
// they hold and what was written into UTF-8 too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/input_position.hpp"

namespace selfdoc {

// "LINE:COLUMN".
std::string PositionText(InputPosition at);

// Decoded text, or for code page 437 input its bytes: complete characters, in pieces.
class DecodedSink {
 public:
  virtual ~DecodedSink() = default;
  virtual void Take(std::string_view text) = 0;
  // The text has ended.
  virtual void Finish() = 0;
  // Where the character that comes next stands.
  virtual InputPosition NextPosition() const = 0;
};

// UTF-8 text laid out in lines, escape sequences and the other controls of real files handled.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // Characters that follow one another on one input line, the first of them at `at`.
  virtual void Text(std::string_view utf8, InputPosition at) = 0;
  // The current line ends (a line end or a page break at `at`).
  virtual void EndLine(InputPosition at) = 0;
};

// Text as the document stores it, in lines: code page 437 bytes, or from UseUtf8 on UTF-8.
class StoredSink {
 public:
  virtual ~StoredSink() = default;
  // One stored character for each input character (a byte, or in UTF-8 a code point), the first
  // of them at `at`.
  virtual void AppendText(std::string_view stored, InputPosition at) = 0;
  // What (nothing, one or more characters) stands for the one input character at `at`.
  virtual void AppendForm(std::string_view stored, InputPosition at) = 0;
  // A tab, which the line stage expands (or keeps as the character 0x09, whose code page 437
  // glyph is also that of U+25CB).
  virtual void AppendTab(InputPosition at) = 0;
  virtual void EndLine(InputPosition at) = 0;
  // The text is UTF-8 from the input character at `at` on, and what was stored before it becomes
  // UTF-8 too.
  virtual void UseUtf8(InputPosition at) = 0;
};

// The document's lines, one at a time, without their NULs.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(std::string_view stored) = 0;
};

// The lines of the document as it is written.
class DocumentSink : public LineSink {
 public:
  // The lines are UTF-8 from here on, and those given before become UTF-8 too. Returns the bytes
  // that all of them take now, each line's end included. Throws PackError where one of them, or
  // all of them, would be longer than a document holds, saying which.
  virtual uint64_t UseUtf8() = 0;
};

}  // namespace selfdoc
