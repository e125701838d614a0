// Builds the inline text of one block from what the Markdown and HTML walkers meet: text,
// blanks, breaks, links, images and footnote references. Text is split into words at blanks and
// converted to stored characters word by word; links, images and footnote references get their
// note marks, and emoji shortcodes become their emoji.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_text.hpp"
#include "pack/markdown/links.hpp"

namespace selfdoc {

// What the inline text of every block is built with.
struct InlineContext {
  const GlyphConversion& toGlyphs;
  LinkList& links;
  bool utf8;  // the document is stored as UTF-8 (else code page 437)
};

class InlineBuilder {
 public:
  explicit InlineBuilder(const InlineContext& context) : context_(context) {}

  // UTF-8 text from `where`: ASCII blanks, tabs and line ends break it into words; its emoji
  // shortcodes (":tada:") become their emoji, in code page 437 where the emoji has a near form.
  void Text(std::string_view utf8, InputPosition where);
  // Code: text as written, shortcodes and all.
  void Code(std::string_view utf8, InputPosition where);
  void Space() { Target().Space(); }
  void Break();
  // A line break unless the line is still empty.
  void EndLine();
  // What follows is a heading of `level`, or text again (0).
  void SetLevel(int level);

  // A link to `url` holds what comes until EndLink. It gets a note mark unless it goes nowhere
  // outside the page (no address, or "#..."), its text is its address (an autolink, which is
  // then kept whole on its line), or it holds only images (a badge).
  void BeginLink(std::string_view url, InputPosition where);
  void EndLink();

  // "[image: ALT]", with a note mark for its address where it stands outside a link.
  void Image(std::string_view alt, std::string_view url, InputPosition where);

  // The mark of footnote `number`, after the word it follows.
  void FootnoteReference(int number);

  // While hidden, text, links and images are dropped (the content of <script> and <style>).
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // From here on the text goes to `target` (a table's cell), or back to the builder's own text
  // (null).
  void WriteTo(InlineText* target) { target_ = target; }

  const InlineText& Result() const { return text_; }

 private:
  struct OpenLink {
    std::string url;
    InputPosition where;
    std::string text;        // its text as written, to tell an autolink
    bool hasImage = false;
  };

  InlineText& Target() { return target_ != nullptr ? *target_ : text_; }
  void Words(std::string_view utf8, InputPosition where, bool shortcodes);
  void Word(std::string_view utf8, InputPosition where);
  void AppendMark(std::string_view url, InputPosition where);

  const InlineContext& context_;
  InlineText text_;
  InlineText* target_ = nullptr;
  std::optional<OpenLink> link_;
  int linkDepth_ = 0;  // links inside links (only HTML can nest them) count, and are ignored
  bool hidden_ = false;
};

// The mark of footnote `number` in the text: a superscript number in UTF-8 ("¹²"), "[fN]" in
// code page 437, apart from the link notes' "[N]".
std::string FootnoteMark(int number, bool utf8);

}  // namespace selfdoc
