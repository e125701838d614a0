#include "pack/markdown/inline_text.hpp"

#include <algorithm>

#include "base/limits.hpp"
#include "base/unicode.hpp"
#include "pack/markdown/layout_glyphs.hpp"
#include "pack/markdown/text_width.hpp"

namespace selfdoc {
namespace {

bool IsBlankLine(const std::vector<Word>& words) { return words.empty(); }

// Puts words on lines, one hard-broken line at a time.
class LineFiller {
 public:
  explicit LineFiller(const LineRoom& room) : room_(room) {}

  void Place(const Word& word) {
    const int width = TextWidth(word.text);
    const int gap = word.joined ? 0 : 1;
    if (started_ && lineWidth_ + gap + width <= Room()) {
      if (!word.joined) line_ += ' ';
      line_ += word.text;
      lineWidth_ += gap + width;
      return;
    }
    if (started_) NewLine();
    if (LeavesFirstLine(word, width)) NewLine();
    std::string_view rest = word.text;
    if (word.whole) {
      PlaceAddress(rest);
    } else {
      // Each piece measured once: what fits of the rest, until all of it does.
      for (std::size_t fits = FittingStart(rest, Room()); fits < rest.size(); fits = FittingStart(rest, Room())) {
        const std::size_t piece = std::max<std::size_t>(fits, 1);
        line_ = rest.substr(0, piece);
        NewLine();
        rest.remove_prefix(piece);
      }
      Start(rest);
    }
  }

  // Ends a hard-broken line; an empty one stays as an empty line.
  void EndHardLine() {
    if (started_ || !lines_.empty()) NewLine();
  }

  PageLines Lines() && { return std::move(lines_); }

 private:
  int Room() const { return lines_.empty() ? room_.firstWidth : room_.width; }

  // Whether the first line, narrower for the marker before it, is left to the marker alone: where
  // the word does not fit on it, and would fit on a line of its own or must not be cut.
  bool LeavesFirstLine(const Word& word, int width) const {
    if (!lines_.empty() || width <= Room() || Room() >= room_.width) return false;
    return Room() < 1 || word.whole || width <= room_.width;
  }

  // An address goes on whole, past the width where it must; past the reach its further pieces
  // start with the continuation mark.
  void PlaceAddress(std::string_view rest) {
    const int reach = std::max(room_.reach, 2);
    std::string prefix;
    for (;;) {
      const std::size_t fits = FittingStart(rest, reach - TextWidth(prefix));
      if (fits == rest.size()) break;
      const std::size_t piece = std::max<std::size_t>(fits, 1);
      line_ = prefix + std::string(rest.substr(0, piece));
      NewLine();
      rest.remove_prefix(piece);
      prefix = std::string(glyphs::Continued);
    }
    Start(prefix + std::string(rest));
  }

  void Start(std::string_view text) {
    line_ = text;
    lineWidth_ = TextWidth(text);
    started_ = true;
  }

  void NewLine() {
    lines_.push_back(std::move(line_));
    line_.clear();
    lineWidth_ = 0;
    started_ = false;
  }

  const LineRoom room_;
  PageLines lines_;
  std::string line_;
  int lineWidth_ = 0;
  bool started_ = false;  // `line_` holds a word
};

}  // namespace

void InlineText::AppendToWord(std::string_view glyphs) {
  if (glyphs.empty()) return;
  std::vector<Word>& words = lines_.back();
  if (!inWord_) words.emplace_back();
  words.back().text += glyphs;
  inWord_ = true;
}

void InlineText::Append(std::string_view glyphs) {
  AppendToWord(glyphs);
  for (std::size_t at = 0; at < glyphs.size();) {
    const TextCharacter character = NextCharacter(glyphs, at);
    lastCharacter_ = character.first;
    at += character.length;
  }
}

void InlineText::AppendWords(std::string_view glyphs) {
  std::size_t start = 0;  // of the part not appended yet
  for (std::size_t at = 0; at < glyphs.size();) {
    const TextCharacter character = NextCharacter(glyphs, at);
    const char32_t before = at > start || inWord_ ? lastCharacter_ : 0;
    if (before != 0 && BreaksBetween(before, character.first)) {
      AppendToWord(glyphs.substr(start, at - start));
      lines_.back().push_back({.text = {}, .whole = false, .joined = true});
      start = at;
    }
    lastCharacter_ = character.first;
    at += character.length;
  }
  AppendToWord(glyphs.substr(start));
}

void InlineText::Space() { inWord_ = false; }

void InlineText::Break() {
  lines_.emplace_back();
  // A new line keeps the level, so a <br> inside a heading does not end it.
  levels_.push_back(levels_.back());
  inWord_ = false;
}

void InlineText::EndLine() {
  if (!IsBlankLine(lines_.back())) Break();
}

void InlineText::SetLevel(int level) {
  // Ends a line that has words first, so that it keeps its old level; a line still empty just
  // takes the new one.
  EndLine();
  levels_.back() = level;
}

void InlineText::KeepLastWordWhole() {
  if (!lines_.back().empty()) lines_.back().back().whole = true;
}

std::vector<std::pair<int, InlineText>> InlineText::Sections() const {
  std::vector<std::pair<int, InlineText>> sections;
  for (std::size_t line = 0; line < lines_.size(); ++line) {
    if (sections.empty() || sections.back().first != levels_[line]) {
      sections.emplace_back(levels_[line], InlineText());
    } else {
      sections.back().second.Break();
    }
    sections.back().second.lines_.back() = lines_[line];
  }
  std::erase_if(sections, [](const auto& section) { return section.second.Empty(); });
  return sections;
}

bool InlineText::Empty() const { return std::all_of(lines_.begin(), lines_.end(), IsBlankLine); }

int InlineText::NaturalWidth() const {
  int widest = 0;
  for (const auto& words : lines_) {
    int width = -1;
    for (const Word& word : words) width += (word.joined ? 0 : 1) + TextWidth(word.text);
    widest = std::max(widest, width);
  }
  return widest;
}

int InlineText::LongestWord() const {
  int longest = 0;
  for (const auto& words : lines_) {
    for (const Word& word : words) longest = std::max(longest, TextWidth(word.text));
  }
  return longest;
}

LineRoom RoomOf(int width, int indentation) {
  const int columns = std::max(width, 1);
  return {columns, columns, std::max(columns, limits::LastViewableChar - indentation)};
}

PageLines WrapText(const InlineText& text, const LineRoom& room) {
  const auto& lines = text.Lines();
  const auto first = std::find_if_not(lines.begin(), lines.end(), IsBlankLine);
  const auto last = std::find_if_not(lines.rbegin(), lines.rend(), IsBlankLine).base();
  LineFiller filler(room);
  for (auto line = first; line < last; ++line) {
    for (const Word& word : *line) filler.Place(word);
    filler.EndHardLine();
  }
  return std::move(filler).Lines();
}

PageLines WrapText(const InlineText& text, int width) { return WrapText(text, RoomOf(width)); }

}  // namespace selfdoc
