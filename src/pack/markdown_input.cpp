#include "pack/markdown_input.hpp"

#include <new>

#include "base/cp437.hpp"
#include "base/limits.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"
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

// Thrown where the text turns UTF-8 while its page is laid out in code page 437.
struct TurnedUtf8 {};

// The text of each element as the glyph stage's converter stores it, at its place in the input,
// as UTF-8 for the layout: code page 437 as the UTF-8 of its glyphs.
class StoredGlyphs : public GlyphConversion {
 public:
  StoredGlyphs(GlyphConverter& converter, const MarkdownText& text) : converter_(converter), text_(text) {}

  std::string operator()(std::string_view utf8, InputPosition where) const override {
    const bool wasUtf8 = converter_.StoresUtf8();
    std::string stored = converter_.Convert(utf8, text_.InputAt(where));
    if (!converter_.StoresUtf8()) return GlyphsAsUtf8(stored);
    if (!wasUtf8) throw TurnedUtf8();
    return stored;
  }
  bool HasStoredForm(std::string_view utf8) const override { return converter_.HasStoredForm(utf8); }

 private:
  static std::string GlyphsAsUtf8(std::string_view stored) {
    std::string text;
    for (const char byte : stored) text += GlyphUtf8(static_cast<uint8_t>(byte));
    return text;
  }

  GlyphConverter& converter_;
  const MarkdownText& text_;
};

// A line of a page laid out for code page 437 as the document stores it: each character the byte
// of its glyph, the layout's tab (kept by --tab 0) the byte 0x09.
std::string PageLineAsCp437(std::string_view line) {
  std::string bytes;
  for (std::size_t at = 0; at < line.size();) {
    const Utf8Char character = DecodeUtf8(line.substr(at));
    const char32_t codePoint = character.codePoint;
    bytes.push_back(codePoint == '\t' ? '\t' : static_cast<char>(Cp437FromCodePoint(codePoint).value_or('?')));
    at += character.length;
  }
  return bytes;
}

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

// Under auto the page is laid out in code page 437 first, and its lines are kept until it is
// complete: a character on it that needs UTF-8 (an emoji's shortcode among them) has the page laid
// out again in UTF-8, with the marks and the shortcodes of a UTF-8 page.
void MarkdownText::LayOut(const MarkdownOptions& options, GlyphConverter& converter, StoredSink& out) {
  if (lineStarted_) CheckLine();  // the last line, without a line end
  try {
    if (converter.MayTurnUtf8()) {
      if (LaidOutInCp437(options, converter, out)) return;
      converter.StartAgainInUtf8();
      out.UseUtf8({1, 1});
    }
    LayOutPage(options, converter, out);
  } catch (const std::bad_alloc&) {
    text_ = std::string();  // room for the message
    throw PackError(OutOfMemory(name_));
  }
}

void MarkdownText::LayOutPage(MarkdownOptions options, GlyphConverter& converter, StoredSink& out) {
  options.utf8 = converter.StoresUtf8();
  const StoredGlyphs toGlyphs(converter, *this);
  LayOutMarkdown(text_, options, toGlyphs, [&](std::string_view line, InputPosition where) {
    if (options.utf8) return Store(line, where, out);
    Store(PageLineAsCp437(line), where, out);
  });
}

bool MarkdownText::LaidOutInCp437(MarkdownOptions options, GlyphConverter& converter, StoredSink& out) {
  options.utf8 = false;
  const StoredGlyphs toGlyphs(converter, *this);
  std::vector<std::pair<std::string, InputPosition>> page;
  try {
    LayOutMarkdown(text_, options, toGlyphs,
                   [&page](std::string_view line, InputPosition where) { page.emplace_back(line, where); });
  } catch (const TurnedUtf8&) {
    return false;
  }
  for (const auto& [line, where] : page) Store(PageLineAsCp437(line), where, out);
  return true;
}

void MarkdownText::Store(std::string_view line, InputPosition where, StoredSink& out) const {
  const InputPosition at = InputAt(where);
  if (!line.empty()) out.AppendForm(line, at);
  out.EndLine(at);
}

void Cp437AsText::Take(std::string_view bytes) {
  text_.clear();
  for (const char byte : bytes) {
    // Line ends and tabs stay as they are, since Markdown gives them a meaning.
    if (byte == '\n' || byte == '\r' || byte == '\t') {
      text_ += byte;
    } else {
      text_ += GlyphUtf8(static_cast<uint8_t>(byte));
    }
  }
  out_.Take(text_);
}

}  // namespace selfdoc
