#include "pack/markdown/markdown_layout.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/markdown/html_text.hpp"
#include "pack/markdown/indent.hpp"
#include "pack/markdown/inline_builder.hpp"
#include "pack/markdown/layout_glyphs.hpp"
#include "pack/markdown/links.hpp"
#include "pack/markdown/parser_memory.hpp"
#include "pack/markdown/table_layout.hpp"
#include "pack/markdown/text_width.hpp"

namespace selfdoc {
namespace {

constexpr int ListIndent = 2;  // a list stands this far in from the text around it
constexpr int CodeIndent = 4;
// The bar before each line of a quote: its glyph and a blank.
std::string QuoteBar() { return std::string(glyphs::Vertical) + " "; }
constexpr int QuoteBarWidth = 2;
constexpr int TitleFrame = 4;       // "║ " before a title's text, " ║" after it
constexpr int SmallestTitleBox = TitleFrame + 1;
// Blocks and inlines nested deeper than this are laid out as their plain text, so that a
// pathological input cannot exhaust the stack.
constexpr int MaxNesting = 100;
constexpr std::array ParserExtensions = {"table", "strikethrough", "autolink", "tasklist"};
constexpr std::array Bullets = {glyphs::Disc, glyphs::Circle, glyphs::Square};
constexpr std::string_view OpenTask = "[ ] ";
std::string DoneTask() { return "[" + std::string(glyphs::Check) + "] "; }

constexpr std::string_view FrontMatterFence = "---";
constexpr std::array FrontMatterEnds = {"---", "..."};

// GitHub's alerts: a quote whose first line is "[!NOTE]" ... is headed by its word.
struct Alert {
  std::string_view mark;
  std::string_view word;
};
constexpr std::array Alerts = {Alert{"[!NOTE]", "Note"}, Alert{"[!TIP]", "Tip"}, Alert{"[!IMPORTANT]", "Important"},
                               Alert{"[!WARNING]", "Warning"}, Alert{"[!CAUTION]", "Caution"}};

// The heading of the footnotes at the end of the page.
constexpr std::string_view FootnotesHeading = "Notes";
constexpr int FootnotesLevel = 2;

struct TreeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Tree = std::unique_ptr<cmark_node, TreeDeleter>;

// The parser allocates through ParserMemory, so that running out of memory ends the parse
// with std::bad_alloc; the parser is then left as it is, unfreed, as the pack ends.
Tree Parse(std::string_view markdown) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser =
      cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS | CMARK_OPT_VALIDATE_UTF8 | CMARK_OPT_FOOTNOTES, ParserMemory());
  for (const char* name : ParserExtensions) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  Tree tree(cmark_parser_finish(parser));
  cmark_parser_free(parser);
  return tree;
}

// Whether `line` is a key of YAML ("title: ..."): a name at the line's start, then a colon that
// ends the line or is followed by a blank.
bool IsYamlKey(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  const char first = line.front();
  if (first == ' ' || first == '\t' || first == '#' || first == '-') return false;
  return colon + 1 == line.size() || line[colon + 1] == ' ' || line[colon + 1] == '\t';
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// Drops one CR and then the blanks at the end, so "--- " before a CR LF still reads as "---".
// Blanks at the start stay, and an indented "---" is therefore no fence.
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
    lineStarts_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    lineStarts_.push_back(0);
    for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
         at = text.find_first_of("\r\n", at + 1)) {
      if (text.substr(at).starts_with("\r\n")) ++at;
      lineStarts_.push_back(static_cast<uint32_t>(at + 1));
    }
  }

  // A text that ends with a line end counts the empty line after it, so "a" and LF make 2.
  int LineCount() const { return static_cast<int>(lineStarts_.size()); }

  // Nodes are asked for in the order of the text, so each count goes on from the last one on
  // the same line. A column past its line's end (the parser gives some links one) is taken as
  // that end.
  InputPosition At(int line, int byteColumn) {
    if (line < 1 || static_cast<std::size_t>(line) > lineStarts_.size() || byteColumn < 1) return {line, byteColumn};
    const auto index = static_cast<std::size_t>(line) - 1;
    const std::size_t start = lineStarts_[index];
    const std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] - 1 : text_.size();
    const std::size_t wanted = std::min(start + static_cast<std::size_t>(byteColumn) - 1, end);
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
  std::vector<uint32_t> lineStarts_;  // byte offsets: the text is at most a few MiB
  int lastLine_ = 0;  // the last position asked for: its line, byte offset and column
  std::size_t lastOffset_ = 0;
  int lastColumn_ = 1;
};

// Null stands for a node without a literal, and a string_view must not be built from null. The
// view points into the node, so it holds only while the tree does.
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
      // Only nodes that can hold others get an exit event. The blank keeps neighbouring blocks
      // apart: paragraphs "a" and "b" become "a b ".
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

std::string Repeated(std::string_view glyph, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += glyph;
  return repeated;
}

int LongestLine(const PageLines& lines) {
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, TextWidth(line));
  return longest;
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
  // `more` before the lines, all at `where`.
  void Prepend(const PageLines& more, InputPosition where) {
    lines.insert(lines.begin(), more.begin(), more.end());
    at.insert(at.begin(), more.size(), where);
  }
  // The lines with `first` before the first of them and `rest` before each other one.
  PlacedLines Prefixed(std::string_view first, std::string_view rest) && {
    lines = selfdoc::Prefixed(std::move(lines), first, rest);
    return std::move(*this);
  }
};

PlacedLines AllAt(PageLines lines, InputPosition where) {
  PlacedLines placed{.lines = std::move(lines), .at = {}};
  placed.at.assign(placed.lines.size(), where);
  return placed;
}

// Whether `node` stands inside an image below `top`: its text is then the image's description.
bool IsInImage(cmark_node* node, cmark_node* top) {
  for (cmark_node* parent = cmark_node_parent(node); parent != nullptr && parent != top; parent = cmark_node_parent(parent)) {
    if (cmark_node_get_type(parent) == CMARK_NODE_IMAGE) return true;
  }
  return false;
}

// The inline HTML of `parent`, in order, as the walker meets it.
std::vector<std::string_view> InlineHtml(cmark_node* parent) {
  std::vector<std::string_view> pieces;
  cmark_iter* iter = cmark_iter_new(parent);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_HTML_INLINE && !IsInImage(node, parent)) {
      pieces.push_back(Literal(node));
    }
  }
  cmark_iter_free(iter);
  return pieces;
}

// The word of the alert that `quote` is, if it is one: its first line is an alert's mark alone.
std::optional<std::string_view> AlertWord(cmark_node* quote) {
  cmark_node* paragraph = cmark_node_first_child(quote);
  if (paragraph == nullptr || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH) return std::nullopt;
  cmark_node* mark = cmark_node_first_child(paragraph);
  if (mark == nullptr || cmark_node_get_type(mark) != CMARK_NODE_TEXT) return std::nullopt;
  cmark_node* after = cmark_node_next(mark);
  if (after != nullptr && cmark_node_get_type(after) != CMARK_NODE_SOFTBREAK &&
      cmark_node_get_type(after) != CMARK_NODE_LINEBREAK) {
    return std::nullopt;
  }
  std::string_view text = Literal(mark);
  text = text.substr(0, text.find_last_not_of(" \t") + 1);
  for (const Alert& alert : Alerts) {
    if (EqualsIgnoringCase(text, alert.mark)) return alert.word;
  }
  return std::nullopt;
}

// Takes the first line of an alert (its mark) out of its first paragraph.
void DropAlertMark(cmark_node* quote) {
  cmark_node* paragraph = cmark_node_first_child(quote);
  cmark_node* mark = cmark_node_first_child(paragraph);
  if (cmark_node* lineEnd = cmark_node_next(mark)) cmark_node_free(lineEnd);
  cmark_node_free(mark);
}

// The parser marks a column with 'l', 'c', 'r' or, where the table gives no alignment, 0; both 'l'
// and 0 end up left.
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
        links_(toGlyphs), context_{toGlyphs, links_, options.utf8} {}

  // The page: its blocks, then its footnotes under their heading, then the link notes after a
  // rule.
  void Document(cmark_node* document, const PageSink& out) {
    std::vector<cmark_node*> footnotes;
    for (cmark_node* block = cmark_node_first_child(document); block != nullptr; block = cmark_node_next(block)) {
      if (cmark_node_get_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION) {
        footnotes.push_back(block);
        continue;
      }
      Emit(Block(block, pageWidth_, 1), out);
    }
    if (!footnotes.empty()) Footnotes(footnotes, out);
    if (links_.Empty()) return;
    PageLines notes{Repeated(glyphs::Horizontal, pageWidth_)};
    const PageLines addresses = links_.LayOut(pageWidth_);
    notes.insert(notes.end(), addresses.begin(), addresses.end());
    Emit(AllAt(notes, {source_.LineCount(), 1}), out);
  }

 private:
  // The footnotes under their heading, each after its mark, in the order of their numbers (the
  // parser's order of them).
  void Footnotes(const std::vector<cmark_node*>& footnotes, const PageSink& out) {
    InlineText heading;
    heading.Append(FootnotesHeading);
    Emit(AllAt(HeadingLines(heading, FootnotesLevel, pageWidth_), Position(footnotes.front())), out);
    for (std::size_t i = 0; i < footnotes.size(); ++i) {
      const std::string marker = FootnoteMark(static_cast<int>(i) + 1, context_.utf8) + " ";
      Emit(Item(footnotes[i], marker, pageWidth_, false, 1), out);
    }
  }

  // A block of the page's lines, an empty line before it but at the top.
  void Emit(const PlacedLines& placed, const PageSink& out) {
    if (placed.Empty()) return;
    if (emitted_) out("", placed.at.front());
    emitted_ = true;
    for (std::size_t line = 0; line < placed.lines.size(); ++line) out(placed.lines[line], placed.at[line]);
  }

  // The room of lines `width` columns wide, which stand that much less far from the page's edge.
  LineRoom Room(int width) const { return RoomOf(width, pageWidth_ - width); }

  // The blocks inside `parent`, one empty line between two of them unless `tight`; the first
  // line of the first one leaves `firstReserve` columns free for a marker before it.
  PlacedLines Blocks(cmark_node* parent, int width, bool tight, int depth, int firstReserve = 0) {
    PlacedLines lines;
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr; child = cmark_node_next(child)) {
      const PlacedLines block = lines.Empty() ? FirstBlock(child, width, depth + 1, firstReserve)
                                              : Block(child, width, depth + 1);
      if (block.Empty()) continue;
      if (!lines.Empty() && !tight) lines.Add("", block.at.front());
      lines.Append(block);
    }
    return lines;
  }

  // A block whose first line leaves `reserve` columns free: a paragraph wraps its first line
  // that much shorter; any other block whose first line is too wide for that starts on the line
  // after it, which is left empty.
  PlacedLines FirstBlock(cmark_node*& node, int width, int depth, int reserve) {
    if (reserve <= 0) return Block(node, width, depth);
    if (cmark_node_get_type(node) == CMARK_NODE_PARAGRAPH && depth <= MaxNesting) {
      LineRoom room = Room(width);
      room.firstWidth = width - reserve;
      return AllAt(WrapText(Inlines(node, depth), room), Position(node));
    }
    PlacedLines lines = Block(node, width, depth);
    if (!lines.Empty() && TextWidth(lines.lines.front()) > width - reserve) lines.Prepend({std::string()}, lines.at.front());
    return lines;
  }

  // The lines of `node`, a block; one that takes the blocks after it too (an HTML table whose
  // cell goes on past its HTML block) leaves `node` at the last of them.
  PlacedLines Block(cmark_node*& node, int width, int depth) {
    const InputPosition where = Position(node);
    if (depth > MaxNesting) return AllAt(PlainBlock(node, width), where);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH: return AllAt(WrapText(Inlines(node, depth), Room(width)), where);
      case CMARK_NODE_HEADING: return AllAt(Heading(node, width, depth), where);
      case CMARK_NODE_THEMATIC_BREAK: return AllAt({Repeated(glyphs::Horizontal, width)}, where);
      case CMARK_NODE_CODE_BLOCK: return CodeBlock(node, where);
      case CMARK_NODE_HTML_BLOCK: return AllAt(HtmlBlock(node, width, depth), where);
      case CMARK_NODE_BLOCK_QUOTE: return Quote(node, width, depth);
      case CMARK_NODE_LIST: return List(node, width, depth);
      default:
        if (IsType(node, "table")) return AllAt(Table(node, width, depth), where);
        return Blocks(node, width, false, depth);
    }
  }

  PageLines PlainBlock(cmark_node* node, int width) {
    InlineBuilder text(context_);
    text.Code(PlainText(node), Position(node));
    return WrapText(text.Result(), Room(width));
  }

  PageLines Heading(cmark_node* node, int width, int depth) {
    return HeadingLines(Inlines(node, depth), cmark_node_get_heading_level(node), width);
  }

  // Level 1 in a double box the width of the page, its lines centred (underlined as level 2
  // where the page is too narrow for a box, or an address too long for it); level 2 underlined
  // with double lines, the others with single ones.
  PageLines HeadingLines(const InlineText& text, int level, int width) const {
    if (text.Empty()) return {};
    const int inside = width - TitleFrame;
    if (level == 1 && width >= SmallestTitleBox) {
      const PageLines title = WrapText(text, RoomOf(inside, pageWidth_ - inside));
      if (LongestLine(title) <= inside) {
        const std::string frame = Repeated(glyphs::DoubleHorizontal, width - 2);
        PageLines box{std::string(glyphs::DoubleTopLeft) + frame + std::string(glyphs::DoubleTopRight)};
        for (const std::string& line : title) {
          box.push_back(std::string(glyphs::DoubleVertical) + " " + Centred(line, inside) + " " +
                        std::string(glyphs::DoubleVertical));
        }
        box.push_back(std::string(glyphs::DoubleBottomLeft) + frame + std::string(glyphs::DoubleBottomRight));
        return box;
      }
    }
    PageLines lines = WrapText(text, Room(width));
    lines.push_back(Repeated(level <= 2 ? glyphs::DoubleHorizontal : glyphs::Horizontal, std::min(LongestLine(lines), width)));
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
      lines.Add(line.empty() ? line : Repeated(" ", CodeIndent) + line, where);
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
        line += Repeated(" ", tabWidth_ - TextWidth(line) % tabWidth_);
      } else {
        line += '\t';
      }
      start = tab + 1;
    }
  }

  // Its text, its headings, tables and rules, one empty line between them. A table's cell that
  // is still open where the HTML block ends takes the blocks after it (the footnotes aside), up
  // to the HTML block that closes it: `node` is left at the last block taken.
  PageLines HtmlBlock(cmark_node*& node, int width, int depth) {
    std::vector<HtmlPiece> pieces;
    InlineBuilder text(context_);
    HtmlText html(text, pieces);
    html.Take(Literal(node), Position(node));
    while (html.InCell() && cmark_node_next(node) != nullptr &&
           cmark_node_get_type(cmark_node_next(node)) != CMARK_NODE_FOOTNOTE_DEFINITION) {
      node = cmark_node_next(node);
      if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) {
        html.Take(Literal(node), Position(node));
        continue;
      }
      text.EndLine();
      if (cmark_node_get_type(node) == CMARK_NODE_PARAGRAPH || cmark_node_get_type(node) == CMARK_NODE_HEADING) {
        InlineChildren(node, text, html, depth);
      } else {
        text.Code(PlainText(node), Position(node));
      }
      text.EndLine();
    }
    html.Finish();
    PageLines lines;
    const auto add = [&lines](const PageLines& block) {
      if (block.empty()) return;
      if (!lines.empty()) lines.emplace_back();
      lines.insert(lines.end(), block.begin(), block.end());
    };
    for (const HtmlPiece& piece : pieces) {
      for (const auto& [level, section] : piece.text.Sections()) {
        add(level == 0 ? WrapText(section, Room(width)) : HeadingLines(section, level, width));
      }
      if (piece.kind == HtmlPiece::Kind::Table) add(DrawTable(piece.table, width));
      if (piece.kind == HtmlPiece::Kind::Rule) add({Repeated(glyphs::Horizontal, width)});
    }
    return lines;
  }

  // A bar before each line, the first line an alert's word where the quote is one. A quote
  // inside another one where the page has no room to indent further stands in the outer bar
  // alone; a page too narrow for a bar has none.
  PlacedLines Quote(cmark_node* node, int width, int depth) {
    const InputPosition where = Position(node);
    const std::optional<std::string_view> alert = AlertWord(node);
    if (alert) DropAlertMark(node);
    const bool barred = width > QuoteBarWidth && (quoteDepth_ == 0 || QuoteBarWidth <= IndentRoom(width, pageWidth_));
    const int inner = barred ? width - QuoteBarWidth : width;
    ++quoteDepth_;
    PlacedLines lines = Blocks(node, inner, false, depth);
    --quoteDepth_;
    if (alert) {
      InlineText word;
      word.Append(*alert);
      lines.Prepend(WrapText(word, Room(inner)), where);
    }
    return barred ? std::move(lines).Prefixed(QuoteBar(), QuoteBar()) : lines;
  }

  // Each item after its bullet, number or task box; a list inside an item stands at the item's
  // text, any other one ListIndent further in.
  PlacedLines List(cmark_node* node, int width, int depth) {
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(node) != 0;
    const bool inItem = cmark_node_get_type(cmark_node_parent(node)) == CMARK_NODE_ITEM;
    const int indent = !inItem && ListIndent <= IndentRoom(width, pageWidth_) ? ListIndent : 0;
    const std::string indentation = Repeated(" ", indent);
    int itemCount = 0;
    for (cmark_node* item = cmark_node_first_child(node); item != nullptr; item = cmark_node_next(item)) ++itemCount;
    const int firstNumber = cmark_node_get_list_start(node);
    const int numberWidth = static_cast<int>(std::to_string(firstNumber + std::max(itemCount - 1, 0)).size());
    const std::string_view bullet = Bullets[static_cast<std::size_t>(listDepth_) % Bullets.size()];
    ++listDepth_;
    PlacedLines lines;
    int number = firstNumber;
    for (cmark_node* item = cmark_node_first_child(node); item != nullptr; item = cmark_node_next(item), ++number) {
      std::string marker;
      if (ordered) {
        marker = PaddedLeft(std::to_string(number) + (cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ")" : "."),
                            numberWidth + 1) + " ";
      }
      if (IsType(item, "tasklist")) {
        marker += cmark_gfm_extensions_get_tasklist_item_checked(item) ? DoneTask() : std::string(OpenTask);
      } else if (!ordered) {
        marker = std::string(bullet) + " ";
      }
      const PlacedLines itemLines = Item(item, marker, width - indent, tight, depth).Prefixed(indentation, indentation);
      if (!lines.Empty() && !tight) lines.Add("", itemLines.at.front());
      lines.Append(itemLines);
    }
    --listDepth_;
    return lines;
  }

  // The blocks of a list item or a footnote after their marker, their further lines hung under
  // the text as far as the page has room to indent; where it has less, the first line is wrapped
  // shorter, so that the marker always stands before the text.
  PlacedLines Item(cmark_node* item, const std::string& marker, int width, bool tight, int depth) {
    const int markerWidth = TextWidth(marker);
    const int hang = std::min(markerWidth, IndentRoom(width, pageWidth_));
    PlacedLines lines = Blocks(item, width - hang, tight, depth, markerWidth - hang);
    if (lines.Empty()) lines.Add("", Position(item));
    return std::move(lines).Prefixed(marker, Repeated(" ", hang));
  }

  PageLines Table(cmark_node* node, int width, int depth) {
    TableText table;
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
    for (uint16_t column = 0; column < columns; ++column) {
      table.alignments.push_back(AlignmentOf(alignments == nullptr ? 0 : alignments[column]));
    }
    for (cmark_node* row = cmark_node_first_child(node); row != nullptr; row = cmark_node_next(row)) {
      // The reference holds for the inner loop only, as the next row added may move the earlier
      // ones.
      std::vector<InlineText>& cells = table.rows.emplace_back();
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr; cell = cmark_node_next(cell)) {
        cells.push_back(Inlines(cell, depth));
      }
    }
    return DrawTable(table, width);
  }

  InlineText Inlines(cmark_node* parent, int depth) {
    InlineBuilder text(context_);
    HtmlText html(text);
    html.Expect(InlineHtml(parent));
    InlineChildren(parent, text, html, depth);
    return text.Result();
  }

  void InlineChildren(cmark_node* parent, InlineBuilder& text, HtmlText& html, int depth) {
    if (depth > MaxNesting) {
      text.Code(PlainText(parent), Position(parent));
      return;
    }
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr; child = cmark_node_next(child)) {
      Inline(child, text, html, depth + 1);
    }
  }

  void Inline(cmark_node* node, InlineBuilder& text, HtmlText& html, int depth) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT: text.Text(Literal(node), Position(node)); return;
      case CMARK_NODE_CODE: text.Code(Literal(node), Position(node)); return;
      case CMARK_NODE_SOFTBREAK: text.Space(); return;
      case CMARK_NODE_LINEBREAK: text.Break(); return;
      case CMARK_NODE_HTML_INLINE: html.Take(Literal(node), Position(node)); return;
      case CMARK_NODE_IMAGE: text.Image(PlainText(node), Url(node), Position(node)); return;
      case CMARK_NODE_FOOTNOTE_REFERENCE: text.FootnoteReference(std::atoi(std::string(Literal(node)).c_str())); return;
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
  const InlineContext context_;
  int listDepth_ = 0;   // lists around the one being laid out
  int quoteDepth_ = 0;  // quotes around the one being laid out
  bool emitted_ = false;  // the page has lines
};

}  // namespace

int DelimiterRowColumns(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t>");
  if (start == std::string_view::npos) return 0;
  line = TrimmedLine(line.substr(start));
  if (line.find_first_not_of("|-: \t") != std::string_view::npos || line.find('-') == std::string_view::npos ||
      line.find('|') == std::string_view::npos) {
    return 0;
  }
  if (line.starts_with('|')) line.remove_prefix(1);
  if (line.ends_with('|')) line.remove_suffix(1);
  return 1 + static_cast<int>(std::count(line.begin(), line.end(), '|'));
}

std::string WithoutFrontMatter(std::string_view markdown) {
  std::size_t lineEnd = markdown.find('\n');
  if (lineEnd == std::string_view::npos || TrimmedLine(markdown.substr(0, lineEnd)) != FrontMatterFence) {
    return std::string(markdown);
  }
  bool holdsKey = false;
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 1;
    lineEnd = markdown.find('\n', start);
    const std::string_view line = TrimmedLine(markdown.substr(start, lineEnd - start));
    if (std::find(FrontMatterEnds.begin(), FrontMatterEnds.end(), line) != FrontMatterEnds.end()) {
      if (!holdsKey) break;
      const std::size_t end = lineEnd == std::string_view::npos ? markdown.size() : lineEnd;
      const auto lineEnds = static_cast<std::size_t>(std::count(markdown.begin(), markdown.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      return std::string(lineEnds, '\n') + std::string(markdown.substr(end));
    }
    holdsKey = holdsKey || IsYamlKey(line);
  }
  return std::string(markdown);
}

void LayOutMarkdown(std::string_view markdown, const MarkdownOptions& options, const GlyphConversion& toGlyphs,
                    const PageSink& out) {
  // Kept in a local because the source columns only view it; the parser has to read the same
  // string, or its positions would not match the lines counted.
  const std::string text = WithoutFrontMatter(markdown);
  const Tree tree = Parse(text);
  SourceColumns source(text);
  PageLayout(options, toGlyphs, source).Document(tree.get(), out);
}

}  // namespace selfdoc
