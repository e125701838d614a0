// HTML in Markdown (blocks, and the tags of inline HTML) reduced to what a reader sees: tags go
// and their text stays; <img> is an image, <a href> a link, <br> a line break, <h1> to <h6> and
// <summary> headings, and block elements start new lines; comments, declarations, and what a
// closed <script> or <style> holds vanish (an unclosed one is text, its tag as written); entities
// are decoded. In an HTML block, <table> is a table of its <tr> rows and <td> and <th> cells, and
// <hr> a rule; inline, a table's cells are text one blank apart, each row on a line of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_builder.hpp"
#include "pack/markdown/table_layout.hpp"

namespace selfdoc {

// A piece of an HTML block as it is laid out: text (its lines with their heading levels), a
// table, or a rule.
struct HtmlPiece {
  enum class Kind { Text, Table, Rule };
  Kind kind = Kind::Text;
  InlineText text;
  TableText table;
};

class HtmlText {
 public:
  // HTML inline in a paragraph: everything goes to `out`.
  explicit HtmlText(InlineBuilder& out) : out_(out) {}
  // HTML blocks: text to `pieces`, with its tables and rules.
  HtmlText(InlineBuilder& out, std::vector<HtmlPiece>& pieces);

  // The pieces of HTML that come after the one taken next, in order (the inline HTML of a
  // paragraph): a <script> or <style> is hidden only where its end tag is among them or
  // further on in its own piece.
  void Expect(std::vector<std::string_view> later) { later_ = std::move(later); }

  // A piece of HTML that begins at `where`: a whole HTML block, or one tag of inline HTML. What
  // a piece leaves open (a link, a <script>, a table) goes on into the next one.
  void Take(std::string_view html, InputPosition where);

  // Whether a table's cell is open: the blocks that follow belong in it until it closes.
  bool InCell() const { return inCell_; }

  // The end of the HTML: an open table is closed.
  void Finish();

 private:
  struct Tag;
  std::size_t TakeMarkup(std::string_view html, std::size_t at, InputPosition where);
  void TakeTag(const Tag& tag, InputPosition where);
  bool TakeTableTag(const Tag& tag);
  bool OpensHiddenContent(const Tag& tag) const;
  // Whether the end tag of `name` follows, in the `rest` of this piece or in a later one.
  bool IsClosedLater(std::string_view name, std::string_view rest) const;
  void StartTable();
  void StartRow();
  void StartCell();
  void CloseRow();
  void EndTable();
  void StartPiece(HtmlPiece::Kind kind);

  InlineBuilder& out_;
  std::vector<HtmlPiece>* pieces_ = nullptr;  // null inline
  std::vector<std::string_view> later_;
  std::string hiddenUntil_;  // the element (script, style) whose end tag ends hidden content
  int tableDepth_ = 0;       // tables open; those inside a cell are its text
  bool inHeader_ = false;    // in the <thead> of the table
  bool rowInHeader_ = false;  // the last row began there
  bool headerCells_ = false;  // the last row's cells are all <th>
  bool inCell_ = false;
};

// The text with its HTML character references (&amp;, &#233;, &#x2014;) decoded, as the parser
// decodes them.
std::string DecodeEntities(std::string_view text);

}  // namespace selfdoc
