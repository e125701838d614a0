#include "pack/markdown/inline_builder.hpp"

#include <array>

#include "pack/markdown/emoji.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view ImageOpening = "[image";
constexpr std::string_view ImageClosing = "]";
constexpr std::string_view WordBreaks = " \t\n\r";
constexpr char ShortcodeEdge = ':';
// The superscript digits 0 to 9, in UTF-8.
constexpr std::array<std::string_view, 10> SuperscriptDigits = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                                                "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};

bool LeadsOffThePage(std::string_view url) { return !url.empty() && !url.starts_with('#'); }

// An autolink's text is its address, without the scheme that the parser added.
bool IsOwnAddress(std::string_view text, std::string_view url) {
  if (text == url) return true;
  for (const std::string_view scheme : {"mailto:", "http://", "https://"}) {
    if (url.starts_with(scheme) && url.substr(scheme.size()) == text) return true;
  }
  return false;
}

}  // namespace

std::string FootnoteMark(int number, bool utf8) {
  const std::string digits = std::to_string(number);
  if (!utf8) return "[f" + digits + "]";
  std::string mark;
  for (const char digit : digits) mark += SuperscriptDigits[static_cast<std::size_t>(digit - '0')];
  return mark;
}

void InlineBuilder::Text(std::string_view utf8, InputPosition where) { Words(utf8, where, true); }

void InlineBuilder::Code(std::string_view utf8, InputPosition where) { Words(utf8, where, false); }

void InlineBuilder::Words(std::string_view utf8, InputPosition where, bool shortcodes) {
  if (hidden_) return;
  if (link_) link_->text += utf8;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t blank = utf8.find_first_of(WordBreaks, at);
    const std::size_t end = blank == std::string_view::npos ? utf8.size() : blank;
    if (end > at) {
      const std::string_view word = utf8.substr(at, end - at);
      if (shortcodes) {
        Word(word, where);
      } else {
        Target().AppendWords(context_.toGlyphs(word, where));
      }
      where.column += CharacterCount(word);
    }
    if (end == utf8.size()) break;
    Target().Space();
    where = Advanced(where, utf8.substr(end, 1));
    at = end + 1;
  }
}

// A word with its shortcodes as their emoji: in UTF-8 always, in code page 437 where the emoji
// has a near form; otherwise the shortcode stays as written.
void InlineBuilder::Word(std::string_view utf8, InputPosition where) {
  std::size_t done = 0;  // the word up to here is converted
  for (std::size_t open = utf8.find(ShortcodeEdge); open != std::string_view::npos;) {
    const std::size_t close = utf8.find(ShortcodeEdge, open + 1);
    if (close == std::string_view::npos) break;
    const std::optional<std::string_view> emoji = EmojiOf(utf8.substr(open + 1, close - open - 1));
    if (!emoji || !(context_.utf8 || context_.toGlyphs.HasStoredForm(*emoji))) {
      open = close;  // its closing colon may open the next one
      continue;
    }
    const std::string_view before = utf8.substr(done, open - done);
    Target().AppendWords(context_.toGlyphs(before, where));
    where.column += CharacterCount(before);
    Target().AppendWords(context_.toGlyphs(*emoji, where));
    where.column += CharacterCount(utf8.substr(open, close + 1 - open));
    done = close + 1;
    open = utf8.find(ShortcodeEdge, done);
  }
  Target().AppendWords(context_.toGlyphs(utf8.substr(done), where));
}

void InlineBuilder::Break() {
  if (!hidden_) Target().Break();
}

void InlineBuilder::EndLine() {
  if (!hidden_) Target().EndLine();
}

void InlineBuilder::SetLevel(int level) {
  if (!hidden_) Target().SetLevel(level);
}

void InlineBuilder::BeginLink(std::string_view url, InputPosition where) {
  if (hidden_) return;
  if (linkDepth_++ == 0) link_ = OpenLink{std::string(url), where, {}, false};
}

void InlineBuilder::EndLink() {
  if (hidden_ || linkDepth_ == 0 || --linkDepth_ > 0) return;
  const OpenLink link = std::move(*link_);
  link_.reset();
  const bool badge = link.hasImage && link.text.find_first_not_of(WordBreaks) == std::string::npos;
  if (badge) return;
  if (IsOwnAddress(link.text, link.url)) {
    if (!link.text.empty()) Target().KeepLastWordWhole();
    return;
  }
  AppendMark(link.url, link.where);
}

void InlineBuilder::Image(std::string_view alt, std::string_view url, InputPosition where) {
  if (hidden_) return;
  std::optional<OpenLink> link = std::move(link_);
  link_.reset();  // the alternative text is no text of the link
  Target().Append(ImageOpening);
  const std::size_t altStart = alt.find_first_not_of(WordBreaks);
  if (altStart != std::string_view::npos) {
    Target().Append(":");
    Target().Space();
    Text(alt.substr(altStart, alt.find_last_not_of(WordBreaks) + 1 - altStart), where);
  }
  Target().Append(ImageClosing);
  link_ = std::move(link);
  if (link_) {
    link_->hasImage = true;
  } else {
    AppendMark(url, where);
  }
}

void InlineBuilder::FootnoteReference(int number) {
  if (!hidden_) Target().Append(FootnoteMark(number, context_.utf8));
}

void InlineBuilder::AppendMark(std::string_view url, InputPosition where) {
  if (LeadsOffThePage(url)) Target().Append(NoteMark(context_.links.Number(url, where)));
}

}  // namespace selfdoc
