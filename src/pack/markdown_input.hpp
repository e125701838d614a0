// Markdown as the packer's input: the decoded text gathered whole, since it is parsed whole, then
// laid out as a page (pack/markdown) whose lines go on to the lines stage. The glyph stage's
// converter stores the text of each element, so that near forms are measured as stored and
// counted in its summary with their places in the input, and decides the page's charset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pack/glyphs.hpp"
#include "pack/markdown/markdown_layout.hpp"
#include "pack/stages.hpp"

namespace selfdoc {

class MarkdownText : public TextSink {
 public:
  explicit MarkdownText(std::string_view name) : name_(name) {}

  // Counts `bytes` more of the input file as read, line ends and all: past limits::MaxMarkdownInput
  // the input is refused.
  void CountInput(std::size_t bytes);

  // More of the text.
  void Text(std::string_view utf8, InputPosition at) override;
  // A line ends; a table's delimiter row of more than MostTableColumns is refused.
  void EndLine(InputPosition at) override;

  // Lays the text out and hands the page's lines to `out`, each at the input line it comes from,
  // in code page 437 or UTF-8 as the converter stores the text (`options.utf8` follows it).
  // Memory that runs out is refused as the input's.
  void LayOut(const MarkdownOptions& options, GlyphConverter& converter, StoredSink& out);

  // Where a position of the gathered text stands in the input.
  InputPosition InputAt(InputPosition where) const;

 private:
  void StartLine(InputPosition at);
  void CheckLine() const;
  // The page in the charset the converter stores, its lines handed on as they come.
  void LayOutPage(MarkdownOptions options, GlyphConverter& converter, StoredSink& out);
  // Under auto: the page laid out in code page 437, its lines kept until it is complete; false,
  // with nothing handed on, where a character on it needs UTF-8.
  bool LaidOutInCp437(MarkdownOptions options, GlyphConverter& converter, StoredSink& out);
  // A line of the page, at the input line of the text it shows.
  void Store(std::string_view line, InputPosition where, StoredSink& out) const;

  std::string_view name_;
  std::size_t inputBytes_ = 0;
  std::string text_;  // the text, each line ended by LF
  std::vector<InputPosition> lineStarts_;  // where each of its lines starts in the input
  std::size_t lineOffset_ = 0;  // where the last line starts in `text_`
  bool lineStarted_ = false;
};

// Code page 437 bytes as UTF-8 text for the Markdown parser: each byte as its glyph, but for the
// line ends and the tab.
class Cp437AsText : public DecodedSink {
 public:
  explicit Cp437AsText(DecodedSink& out) : out_(out) {}

  void Take(std::string_view bytes) override;
  void Finish() override { out_.Finish(); }
  InputPosition NextPosition() const override { return out_.NextPosition(); }

 private:
  DecodedSink& out_;
  std::string text_;
};

}  // namespace selfdoc
