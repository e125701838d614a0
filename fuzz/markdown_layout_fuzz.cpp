// The Markdown layout on arbitrary text: it must not crash, and on the page it lays out no line
// may be wider than the page but those of code blocks, of tables (Markdown's and HTML's) that
// cannot be fitted, of an address alone on its line (after its marker, if any), and of a list
// marker alone; the lines of a table are as wide as its frame; and no byte of the control range
// may stand that the text did not bring.
//
// Input: the page's width (one byte: 1 to 128 columns), then the Markdown text.
//
// The oracle parses the text too (as the layout takes it: without its front matter), for where
// code blocks, tables, links and images stand in it: the conversion stores every character of
// the lines of code and tables as 'c', every character inside a link or an image (Markdown's, or
// an HTML <a> element or <img> tag: where the addresses come from) as 'a', and every other
// character as 'x', so that the page tells what its lines carry.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/markdown/markdown_layout.hpp"
#include "pack/markdown/text_width.hpp"

namespace {

using namespace selfdoc;

constexpr char CodeOrTable = 'c';
constexpr char InLink = 'a';
constexpr char OtherText = 'x';
constexpr int MostColumns = 128;

bool Before(InputPosition a, InputPosition b) { return a.line < b.line || (a.line == b.line && a.column < b.column); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Where, in the text that the layout parses, code and tables stand (whole lines) and links
// (from their first character to their last).
class Places {
 public:
  explicit Places(std::string_view markdown) : markdown_(markdown) {
    lineStarts_.push_back(0);
    for (std::size_t at = 0; at < markdown.size(); ++at) {
      if (markdown[at] == '\n' || (markdown[at] == '\r' && !markdown.substr(at).starts_with("\r\n"))) {
        lineStarts_.push_back(at + 1);
      }
    }
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_FOOTNOTES);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
      cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    }
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    cmark_node* document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    Walk(document);
    cmark_node_free(document);
  }

  bool InCodeOrTable(InputPosition where) const {
    return std::any_of(lineSpans_.begin(), lineSpans_.end(), [&where](const std::pair<int, int>& span) {
      return where.line >= span.first && where.line <= span.second;
    });
  }

  // Text the parser gives no place (an autolink's) is taken to be in a link.
  bool InLink(InputPosition where) const {
    const auto inside = [&where](const std::pair<InputPosition, InputPosition>& link) {
      return !Before(where, link.first) && !Before(link.second, where);
    };
    return where.line < 1 || std::any_of(links_.begin(), links_.end(), inside);
  }

 private:
  void Walk(cmark_node* document) {
    cmark_iter* iter = cmark_iter_new(document);
    int htmlTableStart = 0;  // the line of an HTML block that opened a table, until one closes it
    std::vector<InputPosition> openInlineLinks;
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(iter);
      if (event != CMARK_EVENT_ENTER) continue;
      const cmark_node_type type = cmark_node_get_type(node);
      const int start = cmark_node_get_start_line(node), end = cmark_node_get_end_line(node);
      if (type == CMARK_NODE_CODE_BLOCK || cmark_node_get_type_string(node) == std::string_view("table")) {
        lineSpans_.emplace_back(start, end);
      } else if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) {
        LinkText(node);
      } else if (type == CMARK_NODE_HTML_BLOCK) {
        const std::string html = Lower(cmark_node_get_literal(node));
        if (htmlTableStart == 0 && html.find("<table") != std::string::npos) htmlTableStart = start;
        if (htmlTableStart != 0 && html.find("</table") != std::string::npos) {
          lineSpans_.emplace_back(htmlTableStart, end);
          htmlTableStart = 0;
        }
        HtmlLinks(cmark_node_get_literal(node), Start(node));
      } else if (type == CMARK_NODE_HTML_INLINE) {
        const std::string html = Lower(cmark_node_get_literal(node));
        if (html.starts_with("<img")) {
          links_.emplace_back(Start(node), End(node));
        } else if (html.starts_with("<a") && html.size() > 2 && !std::isalnum(static_cast<unsigned char>(html[2]))) {
          openInlineLinks.push_back(Start(node));
        } else if (html.starts_with("</a") && !openInlineLinks.empty()) {
          links_.emplace_back(openInlineLinks.back(), End(node));
          openInlineLinks.pop_back();
        }
      }
    }
    if (htmlTableStart != 0) lineSpans_.emplace_back(htmlTableStart, static_cast<int>(lineStarts_.size()));
    const InputPosition textEnd{static_cast<int>(lineStarts_.size()), 1 << 30};
    for (const InputPosition start : openInlineLinks) links_.emplace_back(start, textEnd);
    cmark_iter_free(iter);
  }

  // A link's span: from the first to the last of the places the parser gives it and its text
  // (where a link goes on over a line end, the parser's start of it can be past its end, and
  // autolinks and their text have none).
  void LinkText(cmark_node* link) {
    std::pair<InputPosition, InputPosition> span{{1 << 30, 0}, {0, 0}};
    cmark_iter* iter = cmark_iter_new(link);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* node = cmark_iter_get_node(iter);
      if (event != CMARK_EVENT_ENTER || cmark_node_get_start_line(node) < 1) continue;
      for (const InputPosition place : {Start(node), End(node)}) {
        span.first = std::min(span.first, place, Before);
        span.second = std::max(span.second, place, Before);
      }
    }
    cmark_iter_free(iter);
    if (span.second.line > 0) links_.push_back(span);
  }

  // The <a> elements and <img> tags of an HTML block that begins at `where`, positioned as the
  // layout advances through it.
  void HtmlLinks(std::string_view html, InputPosition where) {
    const std::string lower = Lower(html);
    for (std::size_t open = lower.find("<img"); open != std::string::npos; open = lower.find("<img", open + 4)) {
      const std::size_t last = std::min(lower.find('>', open), html.size());
      links_.emplace_back(Advanced(where, html.substr(0, open)), Advanced(where, html.substr(0, last)));
    }
    for (std::size_t open = lower.find("<a"); open != std::string::npos; open = lower.find("<a", open + 2)) {
      if (open + 2 < lower.size() && std::isalnum(static_cast<unsigned char>(lower[open + 2]))) continue;
      const std::size_t close = lower.find("</a", open);
      const std::size_t last = close == std::string::npos ? html.size() : std::min(lower.find('>', close), html.size());
      links_.emplace_back(Advanced(where, html.substr(0, open)), Advanced(where, html.substr(0, last)));
    }
  }

  // The parser's positions (columns in bytes) as the layout's (columns in characters), a column
  // past its line's end taken as that end.
  InputPosition Start(cmark_node* node) const {
    return AtByte(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
  }
  InputPosition End(cmark_node* node) const { return AtByte(cmark_node_get_end_line(node), cmark_node_get_end_column(node)); }
  InputPosition AtByte(int line, int byteColumn) const {
    if (line < 1 || static_cast<std::size_t>(line) > lineStarts_.size() || byteColumn < 1) return {line, byteColumn};
    const auto index = static_cast<std::size_t>(line) - 1;
    const std::size_t start = lineStarts_[index];
    const std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] - 1 : markdown_.size();
    const std::size_t length = std::min(static_cast<std::size_t>(byteColumn) - 1, end - start);
    return {line, 1 + CharacterCount(markdown_.substr(start, length))};
  }

  std::string_view markdown_;
  std::vector<std::size_t> lineStarts_;
  std::vector<std::pair<int, int>> lineSpans_;
  std::vector<std::pair<InputPosition, InputPosition>> links_;
};

// Each character as 'c' where it stands on a line of code or of a table, as 'a' inside a link,
// else as 'x'.
class PlaceGlyphs : public GlyphConversion {
 public:
  explicit PlaceGlyphs(const Places& places) : places_(places) {}

  std::string operator()(std::string_view utf8, InputPosition where) const override {
    const char glyph = places_.InCodeOrTable(where) ? CodeOrTable : places_.InLink(where) ? InLink : OtherText;
    return std::string(static_cast<std::size_t>(CharacterCount(utf8)), glyph);
  }
  bool HasStoredForm(std::string_view) const override { return true; }

 private:
  const Places& places_;
};

// The layout's glyphs, in UTF-8 as the layout gives its lines.
constexpr std::string_view TableTopLeft = "┌";
constexpr std::string_view TableBottomLeft = "└";
constexpr std::string_view Rules[] = {"─", "═"};

constexpr std::string_view Continued = "»";  // before each further piece of a broken address

bool HoldsText(std::string_view text) { return text.find_first_of("xca") != std::string_view::npos; }

// The line's last word, where it is the only text on its line: what stands before it was added
// by the layout (blanks, bars, a marker); else empty.
std::string_view WordAlone(std::string_view line) {
  const std::size_t lastBlank = line.find_last_of(' ');
  const std::string_view word = lastBlank == std::string_view::npos ? line : line.substr(lastBlank + 1);
  return HoldsText(line.substr(0, line.size() - word.size())) ? std::string_view() : word;
}

// A further piece of a broken address: it starts its line, after what the layout added.
bool StartsWithContinuation(std::string_view line) {
  const std::size_t mark = line.find(Continued);
  return mark != std::string_view::npos && !HoldsText(line.substr(0, mark));
}

// An address alone on its line: a word alone that holds a link's characters.
bool IsAddressAlone(std::string_view line) { return WordAlone(line).find(InLink) != std::string_view::npos; }

// A list marker alone on its line: the layout's glyphs only, no rule among them.
bool IsMarkerAlone(std::string_view line) {
  return !HoldsText(line) && std::none_of(std::begin(Rules), std::end(Rules), [line](std::string_view rule) {
           return line.find(rule) != std::string_view::npos;
         });
}

// Checks the width of the page's lines, line after line. Wider than the page may be: those that
// hold code or table text, the lines of a table, from its top frame to its bottom frame, each as
// wide as its frame (any other width is a fault), an address alone, the pieces of a broken
// address (a word alone followed by its continuation, and that continuation: an address takes
// the text written against it into its word), and a list marker alone (wider than a narrow
// page).
class WideLines {
 public:
  explicit WideLines(int width) : width_(width) {}

  void Check(const std::string& line) {
    if (piecePending_ && !StartsWithContinuation(line)) std::abort();
    piecePending_ = false;
    if (MayBeWide(line) || StartsWithContinuation(line) || TextWidth(line) <= width_) return;
    if (WordAlone(line).empty()) std::abort();
    piecePending_ = true;
  }

  void Finish() const {
    if (piecePending_) std::abort();
  }

 private:
  bool MayBeWide(const std::string& line) {
    if (line.find(TableTopLeft) != std::string::npos) tableWidth_ = TextWidth(line);
    const bool inTable = tableWidth_ != 0;
    if (inTable && TextWidth(line) != tableWidth_) std::abort();
    if (line.find(TableBottomLeft) != std::string::npos) tableWidth_ = 0;
    return inTable || line.find(CodeOrTable) != std::string::npos || IsAddressAlone(line) || IsMarkerAlone(line);
  }

 private:
  const int width_;
  int tableWidth_ = 0;  // the width of the table whose lines these are, or 0
  bool piecePending_ = false;   // the last line is a word alone that only its continuation allows
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int width = 1 + data[0] % MostColumns;
  const std::string_view markdown(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string parsed = WithoutFrontMatter(markdown);
  const Places places(parsed);
  const PlaceGlyphs toGlyphs(places);
  MarkdownOptions options;
  options.width = width;
  WideLines wide(width);
  LayOutMarkdown(markdown, options, toGlyphs, [&wide](std::string_view stored, InputPosition) {
    const std::string line(stored);
    wide.Check(line);
    for (const char byte : line) {
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) std::abort();
    }
  });
  wide.Finish();
  return 0;
}
