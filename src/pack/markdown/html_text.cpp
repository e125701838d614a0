#include "pack/markdown/html_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include <cmark-gfm/houdini.h>
// houdini.h leaves helper macros behind.
#undef likely
#undef unlikely
#undef _isxdigit
#undef _isdigit

#include "pack/markdown/parser_memory.hpp"

namespace selfdoc {
namespace {

// Elements that stand as blocks of their own: their start and end tags end a line.
constexpr std::array BlockElements = {
    "address", "article", "aside",  "blockquote", "caption", "center", "dd",      "details", "dialog", "div",
    "dl",      "dt",      "figcaption", "figure", "footer", "header", "hr",      "li",      "main",   "nav",
    "ol",      "p",       "pre",    "section",    "summary", "table", "tbody",   "thead",   "tfoot",  "tr",
    "ul"};
// Elements whose content is not shown, once closed.
constexpr std::array HiddenElements = {"script", "style"};
// Table cells: a blank between them.
constexpr std::array CellElements = {"td", "th"};
// The groups of a table's rows.
constexpr std::array RowGroups = {"thead", "tbody", "tfoot"};
// <summary>, the title of a <details>, is shown as a heading of this level.
constexpr int SummaryLevel = 3;

constexpr std::string_view CommentStart = "<!--";
constexpr std::string_view CommentEnd = "-->";
constexpr std::string_view CdataStart = "<![CDATA[";
constexpr std::string_view CdataEnd = "]]>";

// 1 to 6 for h1 to h6, else 0.
int HeadingLevel(std::string_view name) {
  // The digit range also keeps "hr" out, which has to reach the block elements instead; "h3" gives
  // '3' - '0' = 3.
  if (name.size() != 2 || name[0] != 'h' || name[1] < '1' || name[1] > '6') return 0;
  return name[1] - '0';
}

// The cast matters for bytes from 0x80 up: where char is signed they are negative, and
// std::isalpha is undefined for them.
bool IsAsciiLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<const char*, N>& names) {
  return std::any_of(names.begin(), names.end(), [name](const char* listed) { return name == listed; });
}

// Whether `text` holds the end tag of `name` (in lower case), in any case.
bool HoldsEndTag(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 2)) {
    const std::string_view after = text.substr(at + 2);
    if (after.size() < name.size()) return false;
    if (std::equal(name.begin(), name.end(), after.begin(), [](char a, char b) { return a == Lower(b); })) {
      return true;
    }
  }
  return false;
}

// The end of what starts at `at` and ends with `end`, or the end of the text.
std::size_t PastEnd(std::string_view html, std::size_t at, std::string_view end) {
  const std::size_t found = html.find(end, at);
  return found == std::string_view::npos ? html.size() : found + end.size();
}

}  // namespace

// A start or end tag, its name and attribute names in lower case.
struct HtmlText::Tag {
  std::string name;
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attributes;

  std::optional<std::string> Attribute(std::string_view wanted) const {
    for (const auto& [attribute, value] : attributes) {
      // Values stay as written in the tag and are decoded only here. Of two attributes with the
      // same name the first one counts.
      if (attribute == wanted) return DecodeEntities(value);
    }
    return std::nullopt;
  }
};

std::string DecodeEntities(std::string_view text) {
  cmark_strbuf decoded;
  cmark_strbuf_init(ParserMemory(), &decoded, 0);
  houdini_unescape_html_f(&decoded, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<bufsize_t>(text.size()));
  std::string result(reinterpret_cast<const char*>(decoded.ptr), static_cast<std::size_t>(decoded.size));
  cmark_strbuf_free(&decoded);
  return result;
}

HtmlText::HtmlText(InlineBuilder& out, std::vector<HtmlPiece>& pieces) : out_(out), pieces_(&pieces) {
  StartPiece(HtmlPiece::Kind::Text);
}

void HtmlText::Take(std::string_view html, InputPosition where) {
  // The pieces expected up to this one are behind.
  const auto self = std::find_if(later_.begin(), later_.end(),
                                 [&html](std::string_view piece) { return piece.data() == html.data(); });
  if (self != later_.end()) later_.erase(later_.begin(), self + 1);
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t markup = std::min(html.find('<', at), html.size());
    if (markup > at) {
      const std::string_view text = html.substr(at, markup - at);
      out_.Text(DecodeEntities(text), where);
      where = Advanced(where, text);
    }
    if (markup == html.size()) break;
    const std::size_t end = TakeMarkup(html, markup, where);
    where = Advanced(where, html.substr(markup, end - markup));
    at = end;
  }
}

// Takes the markup at `at` (a '<'), and gives where it ends.
std::size_t HtmlText::TakeMarkup(std::string_view html, std::size_t at, InputPosition where) {
  const std::string_view rest = html.substr(at);
  if (rest.starts_with(CommentStart)) return PastEnd(html, at + CommentStart.size(), CommentEnd);
  if (rest.starts_with(CdataStart)) return PastEnd(html, at + CdataStart.size(), CdataEnd);
  if (rest.starts_with("<!") || rest.starts_with("<?")) return PastEnd(html, at, ">");
  const bool closing = rest.starts_with("</");
  std::size_t i = at + (closing ? 2 : 1);
  if (i >= html.size() || !IsAsciiLetter(html[i])) {
    out_.Text("<", where);  // a '<' that starts no tag is text
    return at + 1;
  }
  Tag tag;
  tag.closing = closing;
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) != 0 || html[i] == '-')) {
    tag.name += Lower(html[i++]);
  }
  while (i < html.size() && html[i] != '>') {
    if (IsBlank(html[i])) {
      ++i;
      continue;
    }
    if (html[i] == '/') {
      tag.selfClosing = true;
      ++i;
      continue;
    }
    std::string attribute;
    while (i < html.size() && !IsBlank(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') {
      attribute += Lower(html[i++]);
    }
    while (i < html.size() && IsBlank(html[i])) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && IsBlank(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const std::size_t close = std::min(html.find(quote, i), html.size());
        value = html.substr(i, close - i);
        i = std::min(close + 1, html.size());
      } else {
        while (i < html.size() && !IsBlank(html[i]) && html[i] != '>') value += html[i++];
      }
    }
    if (!attribute.empty()) tag.attributes.emplace_back(std::move(attribute), std::move(value));
  }
  const std::size_t end = std::min(i + 1, html.size());
  if (OpensHiddenContent(tag) && !IsClosedLater(tag.name, html.substr(end))) {
    out_.Text(html.substr(at, end - at), where);  // an unclosed <script> or <style> is text
  } else {
    TakeTag(tag, where);
  }
  return end;
}

bool HtmlText::OpensHiddenContent(const Tag& tag) const {
  return hiddenUntil_.empty() && IsOneOf(tag.name, HiddenElements) && !tag.closing && !tag.selfClosing;
}

bool HtmlText::IsClosedLater(std::string_view name, std::string_view rest) const {
  return HoldsEndTag(rest, name) ||
         std::any_of(later_.begin(), later_.end(), [name](std::string_view piece) { return HoldsEndTag(piece, name); });
}

void HtmlText::TakeTag(const Tag& tag, InputPosition where) {
  if (!hiddenUntil_.empty()) {
    if (tag.closing && tag.name == hiddenUntil_) {
      hiddenUntil_.clear();
      out_.SetHidden(false);
    }
    return;
  }
  if (pieces_ != nullptr && TakeTableTag(tag)) return;
  if (IsOneOf(tag.name, HiddenElements)) {
    if (!tag.closing && !tag.selfClosing) {
      hiddenUntil_ = tag.name;
      out_.SetHidden(true);
    }
  } else if (tag.name == "br") {
    out_.Break();
  } else if (tag.name == "img") {
    out_.Image(tag.Attribute("alt").value_or(""), tag.Attribute("src").value_or(""), where);
  } else if (tag.name == "a") {
    if (tag.closing) {
      out_.EndLink();
    } else if (!tag.selfClosing) {
      out_.BeginLink(tag.Attribute("href").value_or(""), where);
    }
  } else if (const int level = HeadingLevel(tag.name); level > 0) {
    out_.SetLevel(tag.closing ? 0 : level);
  } else if (tag.name == "summary") {
    out_.SetLevel(tag.closing ? 0 : SummaryLevel);
  } else if (IsOneOf(tag.name, BlockElements)) {
    out_.EndLine();
  } else if (IsOneOf(tag.name, CellElements)) {
    out_.Space();
  }
}

// The tags that shape an HTML block: a table's, and <hr> outside one. Gives whether it took the
// tag.
bool HtmlText::TakeTableTag(const Tag& tag) {
  if (tag.name == "hr" && tableDepth_ == 0) {
    if (!tag.closing) StartPiece(HtmlPiece::Kind::Rule);
    return true;
  }
  if (tag.name == "table") {
    if (tag.closing) {
      if (tableDepth_ == 1) EndTable();
      tableDepth_ = std::max(tableDepth_ - 1, 0);
      return tableDepth_ == 0;
    }
    if (++tableDepth_ == 1) StartTable();
    return tableDepth_ == 1;
  }
  if (tableDepth_ != 1) return false;
  if (IsOneOf(tag.name, RowGroups)) {
    inHeader_ = tag.name == "thead" && !tag.closing;
  } else if (tag.name == "tr") {
    if (!tag.closing) StartRow();
    inCell_ = false;
  } else if (IsOneOf(tag.name, CellElements)) {
    inCell_ = !tag.closing;
    if (tag.closing) return true;
    StartCell();
    if (tag.name == "td") headerCells_ = false;
  } else {
    return false;
  }
  return true;
}

void HtmlText::StartPiece(HtmlPiece::Kind kind) {
  pieces_->emplace_back().kind = kind;
  if (kind == HtmlPiece::Kind::Rule) pieces_->emplace_back();  // text goes on after the rule
  out_.WriteTo(&pieces_->back().text);
}

void HtmlText::StartTable() {
  StartPiece(HtmlPiece::Kind::Table);
  pieces_->back().table.headerRows = 0;
  out_.WriteTo(&pieces_->back().text);  // text that stands in no cell goes before the table
  inHeader_ = false;
}

void HtmlText::StartRow() {
  CloseRow();
  TableText& table = pieces_->back().table;
  table.rows.emplace_back();
  headerCells_ = true;
  rowInHeader_ = inHeader_;
}

void HtmlText::StartCell() {
  TableText& table = pieces_->back().table;
  if (table.rows.empty()) StartRow();
  std::vector<InlineText>& cells = table.rows.back();
  cells.emplace_back();
  out_.WriteTo(&cells.back());
}

// A row of header cells only, or in the table's head, at the top of the table is its header.
void HtmlText::CloseRow() {
  TableText& table = pieces_->back().table;
  if (table.rows.empty()) return;
  const bool header = rowInHeader_ || (headerCells_ && !table.rows.back().empty());
  if (header && table.headerRows == static_cast<int>(table.rows.size()) - 1) ++table.headerRows;
}

void HtmlText::EndTable() {
  CloseRow();
  TableText& table = pieces_->back().table;
  std::size_t columns = 0;
  for (const auto& row : table.rows) columns = std::max(columns, row.size());
  table.alignments.assign(columns, ColumnAlignment::Left);
  inCell_ = false;
  StartPiece(HtmlPiece::Kind::Text);
}

void HtmlText::Finish() {
  if (pieces_ == nullptr) return;
  if (tableDepth_ > 0) EndTable();
  tableDepth_ = 0;
}

}  // namespace selfdoc
