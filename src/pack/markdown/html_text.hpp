// HTML in Markdown (blocks, and the tags of inline HTML) reduced to its text as a reader sees it:
// tags go and their text stays; <img> is an image, <a href> a link, <br> a line break, <h1> to
// <h6> headings, and block elements start new lines; comments, declarations, and what <script> and <style> hold vanish;
// entities are decoded.
#pragma once

#include <string>
#include <string_view>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_builder.hpp"

namespace selfdoc {

class HtmlText {
 public:
  explicit HtmlText(InlineBuilder& out) : out_(out) {}

  // A piece of HTML that begins at `where`: a whole HTML block, or one tag of inline HTML. What
  // a piece leaves open (a link, a <script>) goes on into the next one.
  void Take(std::string_view html, InputPosition where);

 private:
  struct Tag;
  std::size_t TakeMarkup(std::string_view html, std::size_t at, InputPosition where);
  void TakeTag(const Tag& tag, InputPosition where);

  InlineBuilder& out_;
  std::string hiddenUntil_;  // the element (script, style) whose end tag ends hidden content
};

// The text with its HTML character references (&amp;, &#233;, &#x2014;) decoded, as the parser
// decodes them.
std::string DecodeEntities(std::string_view text);

}  // namespace selfdoc
