#include "pack/markdown/markdown_layout.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pack/markdown/html_text.hpp"
#include "pack/markdown/indent.hpp"
#include "pack/markdown/inline_builder.hpp"
#include "pack/markdown/layout_glyphs.hpp"
#include "pack/markdown/links.hpp"
#include "pack/markdown/table_layout.hpp"
#include "base/strings.hpp"

namespace selfdoc {
namespace {

constexpr int ListIndent = 2;  // a list stands this far in from the text around it
constexpr int CodeIndent = 4;
constexpr char QuoteBar[] = {glyphs::Vertical, ' ', '\0'};
constexpr int TitleFrame = 4;       // "║ " before a title's text, " ║" after it
constexpr int SmallestTitleBox = TitleFrame + 1;
// Blocks and inlines nested deeper than this are laid out as their plain text, so that a
// pathological input cannot exhaust the stack.
constexpr int MaxNesting = 100;
constexpr std::array ParserExtensions = {"table", "strikethrough", "autolink", "tasklist"};
constexpr std::array Bullets = {glyphs::Disc, glyphs::Circle, glyphs::Square};
constexpr std::string_view OpenTask = "[ ] ";
constexpr char DoneTask[] = {'[', glyphs::Check, ']', ' ', '\0'};

constexpr std::string_view FrontMatterFence = "---";
constexpr std::array FrontMatterEnds = {"---", "..."};

struct TreeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Tree = std::unique_ptr<cmark_node, TreeDeleter>;

Tree Parse(std::string_view markdown) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_VALIDATE_UTF8);
  for (const char* name : ParserExtensions) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  Tree tree(cmark_parser_finish(parser));
  cmark_parser_free(parser);
  return tree;
}

std::string_view TrimmedLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t end = line.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}


// Turns the parser's positions (lines, and columns in bytes) into columns in characters.
class SourceColumns {
 public:
  // Lines end as the parser ends them: at LF, CR LF or CR.
  explicit SourceColumns(std::string_view text) : text_(text) {
    lineStarts_.push_back(0);
    for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
         at = text.find_first_of("\r\n", at + 1)) {
      if (text.substr(at).starts_with("\r\n")) ++at;
      lineStarts_.push_back(at + 1);
    }
  }

  int LineCount() const { return static_cast<int>(lineStarts_.size()); }

  // Nodes are asked for in the order of the text, so each count goes on from the last one on
  // the same line.
  InputPosition At(int line, int byteColumn) {
    if (line < 1 || static_cast<std::size_t>(line) > lineStarts_.size() || byteColumn < 1) return {line, byteColumn};
    const std::size_t start = lineStarts_[static_cast<std::size_t>(line) - 1];
    const std::size_t wanted = std::min(start + static_cast<std::size_t>(byteColumn) - 1, text_.size());
    if (line != lastLine_ || wanted < lastOffset_) {
      lastLine_ = line;
      lastOffset_ = start;
      lastColumn_ = 1;
    }
    lastColumn_ += CharacterCount(text_.substr(lastOffset_, wanted - lastOffset_));
    lastOffset_ = wanted;
    return {line, lastColumn_};
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> lineStarts_;
  int lastLine_ = 0;  // the last position asked for: its line, byte offset and column
  std::size_t lastOffset_ = 0;
  int lastColumn_ = 1;
};

std::string_view Literal(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal == nullptr ? std::string_view() : std::string_view(literal);
}

std::string_view Url(cmark_node* node) {
  const char* url = cmark_node_get_url(node);
  return url == nullptr ? std::string_view() : std::string_view(url);
}

bool IsType(cmark_node* node, std::string_view name) { return name == cmark_node_get_type_string(node); }

bool IsBlock(cmark_node* node) {
  return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
}

// The text of a node and all it holds, markup left out: an image's alternative text, or a
// block nested too deeply to be laid out. Walked without recursion.
std::string PlainText(cmark_node* node) {
  std::string text;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* current = cmark_iter_get_node(iter);
    if (event == CMARK_EVENT_EXIT) {
      if (IsBlock(current)) text += ' ';
      continue;
    }
    switch (cmark_node_get_type(current)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_CODE_BLOCK: text += Literal(current); break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK: text += ' '; break;
      default: break;
    }
  }
  cmark_iter_free(iter);
  return text;
}

std::string Repeated(char glyph, int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), glyph); }

int LongestLine(const PageLines& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  return static_cast<int>(longest);
}

// A block's lines, each with where in the input the text it shows begins: a line of code its own
// line, any other line the block it belongs to.
struct PlacedLines {
  PageLines lines;
  std::vector<InputPosition> at;

  bool Empty() const { return lines.empty(); }
  void Add(std::string line, InputPosition where) {
    lines.push_back(std::move(line));
    at.push_back(where);
  }
  void Append(const PlacedLines& more) {
    lines.insert(lines.end(), more.lines.begin(), more.lines.end());
    at.insert(at.end(), more.at.begin(), more.at.end());
  }
};

PlacedLines AllAt(PageLines lines, InputPosition where) {
  PlacedLines placed{.lines = std::move(lines), .at = {}};
  placed.at.assign(placed.lines.size(), where);
  return placed;
}

ColumnAlignment AlignmentOf(uint8_t alignment) {
  switch (alignment) {
    case 'c': return ColumnAlignment::Centre;
    case 'r': return ColumnAlignment::Right;
    default: return ColumnAlignment::Left;
  }
}

class PageLayout {
 public:
  PageLayout(const MarkdownOptions& options, const GlyphConversion& toGlyphs, SourceColumns& source)
      : pageWidth_(std::max(options.width, 1)), tabWidth_(options.tabWidth), toGlyphs_(toGlyphs), source_(source),
        links_(toGlyphs) {}

  void Document(cmark_node* document, const PageSink& out) {
    bool first = true;
    for (cmark_node* block = cmark_node_first_child(document); block != nullptr; block = cmark_node_next(block)) {
      const PlacedLines placed = Block(block, pageWidth_, 1);
      if (placed.Empty()) continue;
      if (!first) out("", placed.at.front());
      first = false;
      for (std::size_t line = 0; line < placed.lines.size(); ++line) out(placed.lines[line], placed.at[line]);
    }
    if (links_.Empty()) return;
    const InputPosition end{source_.LineCount(), 1};
    if (!first) out("", end);
    out(Repeated(glyphs::Horizontal, pageWidth_), end);
    for (const std::string& line : links_.LayOut(pageWidth_)) out(line, end);
  }

 private:
  // The blocks inside `parent`, one empty line between two of them unless `tight`.
  PlacedLines Blocks(cmark_node* parent, int width, bool tight, int depth) {
    PlacedLines lines;
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr; child = cmark_node_next(child)) {
      const PlacedLines block = Block(child, width, depth + 1);
      if (block.Empty()) continue;
      if (!lines.Empty() && !tight) lines.Add("", block.at.front());
      lines.Append(block);
    }
    return lines;
  }

  PlacedLines Block(cmark_node* node, int width, int depth) {
    const InputPosition where = Position(node);
    if (depth > MaxNesting) return AllAt(PlainBlock(node, width), where);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH: return AllAt(WrapText(Inlines(node, depth), width), where);
      case CMARK_NODE_HEADING: return AllAt(Heading(node, width, depth), where);
      case CMARK_NODE_THEMATIC_BREAK: return AllAt({Repeated(glyphs::Horizontal, width)}, where);
      case CMARK_NODE_CODE_BLOCK: return CodeBlock(node, where);
      case CMARK_NODE_HTML_BLOCK: return AllAt(HtmlBlock(node, width), where);
      case CMARK_NODE_BLOCK_QUOTE: return Quote(node, width, depth);
      case CMARK_NODE_LIST: return List(node, width, depth);
      default:
        if (IsType(node, "table")) return AllAt(Table(node, width, depth), where);
        return Blocks(node, width, false, depth);
    }
  }

  PageLines PlainBlock(cmark_node* node, int width) {
    InlineBuilder text(toGlyphs_, links_);
    text.Text(PlainText(node), Position(node));
    return WrapText(text.Result(), width);
  }

  PageLines Heading(cmark_node* node, int width, int depth) {
    return HeadingLines(Inlines(node, depth), cmark_node_get_heading_level(node), width);
  }

  // Level 1 in a double box the width of the page, its lines centred; level 2 underlined with
  // double lines, the others with single ones.
  static PageLines HeadingLines(const InlineText& text, int level, int width) {
    if (text.Empty()) return {};
    if (level == 1 && width >= SmallestTitleBox) {
      PageLines box{glyphs::DoubleTopLeft + Repeated(glyphs::DoubleHorizontal, width - 2) + glyphs::DoubleTopRight};
      for (const std::string& line : WrapText(text, width - TitleFrame)) {
        box.push_back(glyphs::DoubleVertical + (" " + CenterText(line, width - TitleFrame) + " ") +
                      glyphs::DoubleVertical);
      }
      box.push_back(glyphs::DoubleBottomLeft + Repeated(glyphs::DoubleHorizontal, width - 2) +
                    glyphs::DoubleBottomRight);
      return box;
    }
    PageLines lines = WrapText(text, width);
    lines.push_back(Repeated(level <= 2 ? glyphs::DoubleHorizontal : glyphs::Horizontal, LongestLine(lines)));
    return lines;
  }

  // Kept line for line as written, indented and never wrapped; each line at its own line of the
  // input (the block begins at `where`).
  PlacedLines CodeBlock(cmark_node* node, InputPosition where) {
    int fenceLength = 0, fenceOffset = 0;
    char fence = 0;
    const bool fenced = cmark_node_get_fenced(node, &fenceLength, &fenceOffset, &fence) != 0;
    where.line += fenced ? 1 : 0;
    PlacedLines lines;
    // Each line ends with LF, CR LF or CR, as in the input.
    const std::string_view code = Literal(node);
    for (std::size_t start = 0; start < code.size(); ++where.line) {
      const std::size_t end = std::min(code.find_first_of("\r\n", start), code.size());
      const std::string line = CodeLine(code.substr(start, end - start), where);
      lines.Add(line.empty() ? line : Repeated(' ', CodeIndent) + line, where);
      start = code.substr(end).starts_with("\r\n") ? end + 2 : end + 1;
    }
    return lines;
  }

  // A line of code in stored characters, its tabs expanded and its trailing blanks left out.
  std::string CodeLine(std::string_view code, InputPosition where) const {
    std::string line;
    for (std::size_t start = 0;;) {
      const std::size_t tab = std::min(code.find('\t', start), code.size());
      line += toGlyphs_(code.substr(start, tab - start), where);
      if (tab == code.size()) {
        line.erase(line.find_last_not_of(' ') + 1);  // blanks at the end show as nothing
        return line;
      }
      if (tabWidth_ > 0) {
        line.append(static_cast<std::size_t>(tabWidth_) - line.size() % static_cast<std::size_t>(tabWidth_), ' ');
      } else {
        line += '\t';
      }
      start = tab + 1;
    }
  }

  // Its text, and its <h1> to <h6> as headings, one empty line between them.
  PageLines HtmlBlock(cmark_node* node, int width) {
    InlineBuilder text(toGlyphs_, links_);
    HtmlText html(text);
    html.Take(Literal(node), Position(node));
    PageLines lines;
    for (const auto& [level, section] : text.Result().Sections()) {
      const PageLines block = level == 0 ? WrapText(section, width) : HeadingLines(section, level, width);
      if (!lines.empty()) lines.emplace_back();
      lines.insert(lines.end(), block.begin(), block.end());
    }
    return lines;
  }

  PlacedLines Quote(cmark_node* node, int width, int depth) {
    const int barWidth = static_cast<int>(std::string_view(QuoteBar).size());
    if (!HasRoomToIndent(width, barWidth, pageWidth_)) return Blocks(node, width, false, depth);
    PlacedLines lines = Blocks(node, width - barWidth, false, depth);
    lines.lines = Prefixed(std::move(lines.lines), QuoteBar, QuoteBar);
    return lines;
  }

  // Each item after its bullet, number or task box, its further lines hung under its text; a
  // list inside an item stands at the item's text, any other one ListIndent further in.
  PlacedLines List(cmark_node* node, int width, int depth) {
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(node) != 0;
    const bool inItem = cmark_node_get_type(cmark_node_parent(node)) == CMARK_NODE_ITEM;
    const int indent = !inItem && HasRoomToIndent(width, ListIndent, pageWidth_) ? ListIndent : 0;
    const std::string indentation = Repeated(' ', indent);
    int itemCount = 0;
    for (cmark_node* item = cmark_node_first_child(node); item != nullptr; item = cmark_node_next(item)) ++itemCount;
    const int firstNumber = cmark_node_get_list_start(node);
    const std::size_t numberWidth = std::to_string(firstNumber + std::max(itemCount - 1, 0)).size();
    const char bullet = Bullets[static_cast<std::size_t>(listDepth_) % Bullets.size()];
    ++listDepth_;
    PlacedLines lines;
    int number = firstNumber;
    for (cmark_node* item = cmark_node_first_child(node); item != nullptr; item = cmark_node_next(item), ++number) {
      std::string marker;
      if (ordered) {
        marker = std::to_string(number) + (cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ")" : ".");
        marker.insert(0, numberWidth + 1 - marker.size(), ' ');
        marker += ' ';
      }
      if (IsType(item, "tasklist")) {
        marker += cmark_gfm_extensions_get_tasklist_item_checked(item) ? DoneTask : OpenTask;
      } else if (!ordered) {
        marker = std::string{bullet, ' '};
      }
      const int markerWidth = static_cast<int>(marker.size());
      const bool hang = HasRoomToIndent(width - indent, markerWidth, pageWidth_);
      PlacedLines itemLines = Blocks(item, width - indent - (hang ? markerWidth : 0), tight, depth);
      if (itemLines.Empty()) itemLines.Add("", Position(item));
      if (hang) itemLines.lines = Prefixed(std::move(itemLines.lines), marker, Repeated(' ', markerWidth));
      itemLines.lines = Prefixed(std::move(itemLines.lines), indentation, indentation);
      if (!lines.Empty() && !tight) lines.Add("", itemLines.at.front());
      lines.Append(itemLines);
    }
    --listDepth_;
    return lines;
  }

  PageLines Table(cmark_node* node, int width, int depth) {
    TableText table;
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
    for (uint16_t column = 0; column < columns; ++column) {
      table.alignments.push_back(AlignmentOf(alignments == nullptr ? 0 : alignments[column]));
    }
    for (cmark_node* row = cmark_node_first_child(node); row != nullptr; row = cmark_node_next(row)) {
      std::vector<InlineText>& cells = table.rows.emplace_back();
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr; cell = cmark_node_next(cell)) {
        cells.push_back(Inlines(cell, depth));
      }
    }
    return DrawTable(table, width);
  }

  InlineText Inlines(cmark_node* parent, int depth) {
    InlineBuilder text(toGlyphs_, links_);
    HtmlText html(text);
    InlineChildren(parent, text, html, depth);
    return text.Result();
  }

  void InlineChildren(cmark_node* parent, InlineBuilder& text, HtmlText& html, int depth) {
    if (depth > MaxNesting) {
      text.Text(PlainText(parent), Position(parent));
      return;
    }
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr; child = cmark_node_next(child)) {
      Inline(child, text, html, depth + 1);
    }
  }

  void Inline(cmark_node* node, InlineBuilder& text, HtmlText& html, int depth) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE: text.Text(Literal(node), Position(node)); return;
      case CMARK_NODE_SOFTBREAK: text.Space(); return;
      case CMARK_NODE_LINEBREAK: text.Break(); return;
      case CMARK_NODE_HTML_INLINE: html.Take(Literal(node), Position(node)); return;
      case CMARK_NODE_IMAGE: text.Image(PlainText(node), Url(node), Position(node)); return;
      case CMARK_NODE_LINK:
        text.BeginLink(Url(node), Position(node));
        InlineChildren(node, text, html, depth);
        text.EndLink();
        return;
      default: InlineChildren(node, text, html, depth); return;
    }
  }

  InputPosition Position(cmark_node* node) {
    return source_.At(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
  }

  const int pageWidth_;
  const int tabWidth_;
  const GlyphConversion& toGlyphs_;
  SourceColumns& source_;
  LinkList links_;
  int listDepth_ = 0;  // lists around the one being laid out
};

}  // namespace

std::string WithoutFrontMatter(std::string_view markdown) {
  std::size_t lineEnd = markdown.find('\n');
  if (lineEnd == std::string_view::npos || TrimmedLine(markdown.substr(0, lineEnd)) != FrontMatterFence) {
    return std::string(markdown);
  }
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 1;
    lineEnd = markdown.find('\n', start);
    const std::string_view line = TrimmedLine(markdown.substr(start, lineEnd - start));
    if (std::find(FrontMatterEnds.begin(), FrontMatterEnds.end(), line) != FrontMatterEnds.end()) {
      const std::size_t end = lineEnd == std::string_view::npos ? markdown.size() : lineEnd;
      const auto lineEnds = static_cast<std::size_t>(std::count(markdown.begin(), markdown.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      return std::string(lineEnds, '\n') + std::string(markdown.substr(end));
    }
  }
  return std::string(markdown);
}

void LayOutMarkdown(std::string_view markdown, const MarkdownOptions& options, const GlyphConversion& toGlyphs,
                    const PageSink& out) {
  const std::string text = WithoutFrontMatter(markdown);
  const Tree tree = Parse(text);
  SourceColumns source(text);
  PageLayout(options, toGlyphs, source).Document(tree.get(), out);
}

}  // namespace selfdoc
