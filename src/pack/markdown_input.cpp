#include "pack/markdown_input.hpp"

#include "pack/pack_error.hpp"
#include "base/cp437.hpp"
#include "base/limits.hpp"

namespace selfdoc {
namespace {

std::string TooMuchMarkdown(std::string_view name) {
  return std::string(name) + ": more than " + std::to_string(limits::MaxMarkdownMiB) +
         " MiB of Markdown, which is laid out whole; split it, or pack it as it stands with --plain";
}

}  // namespace

void MarkdownText::Text(std::string_view utf8, InputPosition at) {
  if (!lineStarted_) StartLine(at);
  if (text_.size() + utf8.size() > limits::MaxMarkdownInput) throw PackError(TooMuchMarkdown(name_));
  text_ += utf8;
}

void MarkdownText::EndLine(InputPosition at) {
  if (!lineStarted_) StartLine(at);
  text_ += '\n';
  lineStarted_ = false;
}

void MarkdownText::StartLine(InputPosition at) {
  lineStarts_.push_back(at);
  lineStarted_ = true;
}

// A line of the gathered text starts where its first character stood in the input; the escape
// sequences that the controls stage took out of it are not counted back in.
InputPosition MarkdownText::InputAt(InputPosition where) const {
  if (where.line < 1 || static_cast<std::size_t>(where.line) > lineStarts_.size()) return where;
  const InputPosition start = lineStarts_[static_cast<std::size_t>(where.line) - 1];
  return {start.line, start.column + where.column - 1};
}

void MarkdownText::LayOut(const MarkdownOptions& options, GlyphConverter& converter, StoredSink& out) const {
  const auto toGlyphs = [this, &converter](std::string_view utf8, InputPosition where) {
    return converter.Convert(utf8, InputAt(where));
  };
  LayOutMarkdown(text_, options, toGlyphs, [this, &out](std::string_view line, InputPosition where) {
    const InputPosition at = InputAt(where);
    if (!line.empty()) out.AppendForm(line, at);
    out.EndLine(at);
  });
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
