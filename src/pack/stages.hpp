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
#pragma once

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

// Code page 437 bytes, as the document stores them, in lines.
class StoredSink {
 public:
  virtual ~StoredSink() = default;
  // One byte for each input character, the first of them at `at`.
  virtual void AppendText(std::string_view stored, InputPosition at) = 0;
  // The bytes (none, one or more) that stand for the one input character at `at`.
  virtual void AppendForm(std::string_view stored, InputPosition at) = 0;
  // A tab, which the line stage expands (or keeps as the byte 0x09, whose glyph is also that of
  // U+25CB).
  virtual void AppendTab(InputPosition at) = 0;
  virtual void EndLine(InputPosition at) = 0;
};

// The document's lines, one at a time, without their NULs.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(std::string_view stored) = 0;
};

}  // namespace selfdoc
