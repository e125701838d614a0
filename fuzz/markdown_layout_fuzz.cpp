// The Markdown layout on arbitrary text: it must not crash, and on the page it lays out no line
// may be wider than the page but those of code blocks and of tables that cannot be fitted, and
// no byte of the control range may stand that the text did not bring.
//
// Input: the page's width (one byte: 1 to 128 columns), then the Markdown text.
//
// The oracle parses the text too (as the layout takes it: without its front matter), for the
// lines that code blocks and tables take in it: the conversion stores every character of those
// lines as 'c' and every other character as 'x', so that the page tells which of its lines carry
// code or table text.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/markdown/markdown_layout.hpp"

namespace {

using namespace selfdoc;

constexpr char CodeOrTable = 'c';
constexpr char OtherText = 'x';
constexpr int MostColumns = 128;

// The input lines (from 1) that code blocks and tables span.
std::vector<std::pair<int, int>> CodeAndTableLines(std::string_view markdown) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_VALIDATE_UTF8);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  std::vector<std::pair<int, int>> spans;
  cmark_iter* iter = cmark_iter_new(document);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event == CMARK_EVENT_ENTER &&
        (cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK || cmark_node_get_type_string(node) == std::string_view("table"))) {
      spans.emplace_back(cmark_node_get_start_line(node), cmark_node_get_end_line(node));
    }
  }
  cmark_iter_free(iter);
  cmark_node_free(document);
  return spans;
}

// Each character as 'c' where it stands on a line of code or of a table, else as 'x'.
class SpanGlyphs : public GlyphConversion {
 public:
  explicit SpanGlyphs(const std::vector<std::pair<int, int>>& spans) : spans_(spans) {}

  std::string operator()(std::string_view utf8, InputPosition where) const override {
    const bool inSpan = std::any_of(spans_.begin(), spans_.end(), [&where](const std::pair<int, int>& span) {
      return where.line >= span.first && where.line <= span.second;
    });
    return std::string(static_cast<std::size_t>(CharacterCount(utf8)), inSpan ? CodeOrTable : OtherText);
  }
  bool HasStoredForm(std::string_view) const override { return true; }

 private:
  const std::vector<std::pair<int, int>>& spans_;
};

constexpr char TableTopLeft = '\xDA';     // ┌
constexpr char TableBottomLeft = '\xC0';  // └

// Tells the lines that may be wider than the page, line after line: those that hold code or
// table text, and the lines of a table, from its top frame to its bottom frame, each as wide as
// its frame.
class WideLines {
 public:
  bool MayBeWide(const std::string& line) {
    if (line.find(TableTopLeft) != std::string::npos) tableWidth_ = line.size();
    const bool inTable = tableWidth_ == line.size();
    if (line.find(TableBottomLeft) != std::string::npos) tableWidth_ = 0;
    return inTable || line.find(CodeOrTable) != std::string::npos;
  }

 private:
  std::size_t tableWidth_ = 0;  // the width of the table whose lines these are, or 0
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int width = 1 + data[0] % MostColumns;
  const std::string_view markdown(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::pair<int, int>> spans = CodeAndTableLines(WithoutFrontMatter(markdown));
  const GlyphConversion toGlyphs = [&spans](std::string_view utf8, InputPosition where) {
    const bool inSpan = std::any_of(spans.begin(), spans.end(), [&where](const std::pair<int, int>& span) {
      return where.line >= span.first && where.line <= span.second;
    });
    return std::string(static_cast<std::size_t>(CharacterCount(utf8)), inSpan ? CodeOrTable : OtherText);
  };
  MarkdownOptions options;
  options.width = width;
  WideLines wide;
  LayOutMarkdown(markdown, options, toGlyphs, [&wide, width](std::string_view stored, InputPosition) {
    const std::string line(stored);
    if (!wide.MayBeWide(line) && static_cast<int>(line.size()) > width) std::abort();
    for (const char byte : line) {
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) std::abort();
    }
  });
  return 0;
}
