#include "pack/markdown_input.hpp"

#include <new>

#include "base/cp437.hpp"
#include "base/limits.hpp"
#include "base/strings.hpp"
#include "pack/pack_error.hpp"

namespace selfdoc {
namespace {

std::string TooMuchMarkdown(std::string_view name) {
  return std::string(name) + ": more than " + std::to_string(limits::MaxMarkdownMiB) +
         " MiB of Markdown, which is laid out whole; split it, or pack it as it stands with --plain";
}

std::string TooManyColumns(std::string_view name, int line, int columns) {
  return std::string(name) + ":" + std::to_string(line) + ": a table of " + GroupedNumber(columns) +
         " columns, more than the " + GroupedNumber(MostTableColumns) +
         " a Markdown table may have here; split it, or pack the text as it stands with --plain";
}

std::string OutOfMemory(std::string_view name) {
  return std::string(name) + ": not enough memory to lay out this Markdown; pack it as it stands with --plain";
}

// The text of each element as the glyph stage's converter stores it, at its place in the input.
class StoredGlyphs : public GlyphConversion {
 public:
  StoredGlyphs(GlyphConverter& converter, const MarkdownText& text) : converter_(converter), text_(text) {}

  std::string operator()(std::string_view utf8, InputPosition where) const override {
    return converter_.Convert(utf8, text_.InputAt(where));
  }
  bool HasStoredForm(std::string_view utf8) const override { return converter_.HasStoredForm(utf8); }

 private:
  GlyphConverter& converter_;
  const MarkdownText& text_;
};

}  // namespace

void MarkdownText::CountInput(std::size_t bytes) {
  inputBytes_ += bytes;
  if (inputBytes_ > limits::MaxMarkdownInput) throw PackError(TooMuchMarkdown(name_));
}

void MarkdownText::Text(std::string_view utf8, InputPosition at) {
  if (!lineStarted_) StartLine(at);
  text_ += utf8;
}

void MarkdownText::EndLine(InputPosition at) {
  if (!lineStarted_) StartLine(at);
  CheckLine();
  text_ += '\n';
  lineStarted_ = false;
}

void MarkdownText::StartLine(InputPosition at) {
  lineStarts_.push_back(at);
  lineOffset_ = text_.size();
  lineStarted_ = true;
}

void MarkdownText::CheckLine() const {
  const int columns = DelimiterRowColumns(std::string_view(text_).substr(lineOffset_));
  if (columns > MostTableColumns) throw PackError(TooManyColumns(name_, lineStarts_.back().line, columns));
}

// A line of the gathered text starts where its first character stood in the input; the escape
// sequences that the controls stage took out of it are not counted back in.
InputPosition MarkdownText::InputAt(InputPosition where) const {
  if (where.line < 1 || static_cast<std::size_t>(where.line) > lineStarts_.size()) return where;
  const InputPosition start = lineStarts_[static_cast<std::size_t>(where.line) - 1];
  return {start.line, start.column + where.column - 1};
}

void MarkdownText::LayOut(const MarkdownOptions& options, GlyphConverter& converter, StoredSink& out) {
  if (lineStarted_) CheckLine();  // the last line, without a line end
  const StoredGlyphs toGlyphs(converter, *this);
  try {
    LayOutMarkdown(text_, options, toGlyphs, [this, &out](std::string_view line, InputPosition where) {
      const InputPosition at = InputAt(where);
      if (!line.empty()) out.AppendForm(line, at);
      out.EndLine(at);
    });
  } catch (const std::bad_alloc&) {
    text_ = std::string();  // room for the message
    throw PackError(OutOfMemory(name_));
  }
}

void Cp437AsText::Take(std::string_view bytes) {
  text_.clear();
  for (const char byte : bytes) {
    if (byte == '\n' || byte == '\r' || byte == '\t') {
      text_ += byte;
    } else {
      text_ += GlyphUtf8(static_cast<uint8_t>(byte));
    }
  }
  out_.Take(text_);
}

}  // namespace selfdoc
