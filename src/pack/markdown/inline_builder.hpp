// Builds the inline text of one block from what the Markdown and HTML walkers meet: text,
// blanks, breaks, links and images. Text is split into words at blanks and converted to stored
// characters word by word; links and images get their note marks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_text.hpp"
#include "pack/markdown/links.hpp"

namespace selfdoc {

class InlineBuilder {
 public:
  InlineBuilder(const GlyphConversion& toGlyphs, LinkList& links) : toGlyphs_(toGlyphs), links_(links) {}

  // UTF-8 text from `where`: ASCII blanks, tabs and line ends break it into words.
  void Text(std::string_view utf8, InputPosition where);
  void Space() { text_.Space(); }
  void Break();
  // A line break unless the line is still empty.
  void EndLine();
  // What follows is a heading of `level`, or text again (0).
  void SetLevel(int level);

  // A link to `url` holds what comes until EndLink. It gets a note mark unless it goes nowhere
  // outside the page (no address, or "#..."), its text is its address (an autolink), or it holds
  // only images (a badge).
  void BeginLink(std::string_view url, InputPosition where);
  void EndLink();

  // "[image: ALT]", with a note mark for its address where it stands outside a link.
  void Image(std::string_view alt, std::string_view url, InputPosition where);

  // While hidden, text, links and images are dropped (the content of <script> and <style>).
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool Hidden() const { return hidden_; }

  const InlineText& Result() const { return text_; }

 private:
  struct OpenLink {
    std::string url;
    InputPosition where;
    std::string text;        // its text as written, to tell an autolink
    bool hasImage = false;
  };

  void AppendMark(std::string_view url, InputPosition where);

  const GlyphConversion& toGlyphs_;
  LinkList& links_;
  InlineText text_;
  std::optional<OpenLink> link_;
  int linkDepth_ = 0;  // links inside links (only HTML can nest them) count, and are ignored
  bool hidden_ = false;
};

}  // namespace selfdoc
