#include "pack/markdown/inline_builder.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view ImageOpening = "[image";
constexpr std::string_view ImageClosing = "]";
constexpr std::string_view WordBreaks = " \t\n\r";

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

void InlineBuilder::Text(std::string_view utf8, InputPosition where) {
  if (hidden_) return;
  if (link_) link_->text += utf8;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t blank = utf8.find_first_of(WordBreaks, at);
    const std::size_t end = blank == std::string_view::npos ? utf8.size() : blank;
    if (end > at) {
      const std::string_view word = utf8.substr(at, end - at);
      text_.Append(toGlyphs_(word, where));
      where.column += CharacterCount(word);
    }
    if (end == utf8.size()) break;
    text_.Space();
    where = Advanced(where, utf8.substr(end, 1));
    at = end + 1;
  }
}

void InlineBuilder::Break() {
  if (!hidden_) text_.Break();
}

void InlineBuilder::EndLine() {
  if (!hidden_) text_.EndLine();
}

void InlineBuilder::SetLevel(int level) {
  if (!hidden_) text_.SetLevel(level);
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
  if (badge || IsOwnAddress(link.text, link.url)) return;
  AppendMark(link.url, link.where);
}

void InlineBuilder::Image(std::string_view alt, std::string_view url, InputPosition where) {
  if (hidden_) return;
  std::optional<OpenLink> link = std::move(link_);
  link_.reset();  // the alternative text is no text of the link
  text_.Append(ImageOpening);
  const std::size_t altStart = alt.find_first_not_of(WordBreaks);
  if (altStart != std::string_view::npos) {
    text_.Append(":");
    text_.Space();
    Text(alt.substr(altStart, alt.find_last_not_of(WordBreaks) + 1 - altStart), where);
  }
  text_.Append(ImageClosing);
  link_ = std::move(link);
  if (link_) {
    link_->hasImage = true;
  } else {
    AppendMark(url, where);
  }
}

void InlineBuilder::AppendMark(std::string_view url, InputPosition where) {
  if (LeadsOffThePage(url)) text_.Append(NoteMark(links_.Number(url, where)));
}

}  // namespace selfdoc
