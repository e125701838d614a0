/*
 * Collects glyphs into words and lines, and breaks them to a width. lines_ and levels_ start with
 * one entry each and grow together, so the last line can be written to at once and has its level.
 * Space and Break only end the current word; the blanks themselves are not stored but set again
 * when the text is measured or wrapped.
 */
#include "pack/markdown/inline_text.hpp"

#include <algorithm>

namespace selfdoc {
namespace {

int Length(const std::string& text) { return static_cast<int>(text.size()); }

bool IsBlankLine(const std::vector<std::string>& words) { return words.empty(); }

}  // namespace

void InlineText::Append(std::string_view glyphs) {
  // An empty piece must not start a word, or the line would no longer count as empty.
  if (glyphs.empty()) return;
  std::vector<std::string>& words = lines_.back();
  if (!inWord_) words.emplace_back();
  words.back() += glyphs;
  inWord_ = true;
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

std::vector<std::pair<int, InlineText>> InlineText::Sections() const {
  std::vector<std::pair<int, InlineText>> sections;
  for (std::size_t line = 0; line < lines_.size(); ++line) {
    // Levels 0, 0, 2, 0 give three sections, the first with two lines.
    if (sections.empty() || sections.back().first != levels_[line]) {
      sections.emplace_back(levels_[line], InlineText());
    } else {
      sections.back().second.Break();
    }
    InlineText& text = sections.back().second;
    for (const std::string& word : lines_[line]) {
      text.Append(word);
      // Without this the words of a line would run together into one.
      text.Space();
    }
  }
  // Drops runs without words, such as the empty first line before a heading that opens the text.
  std::erase_if(sections, [](const auto& section) { return section.second.Empty(); });
  return sections;
}

bool InlineText::Empty() const { return std::all_of(lines_.begin(), lines_.end(), IsBlankLine); }

int InlineText::NaturalWidth() const {
  int widest = 0;
  for (const auto& words : lines_) {
    int width = words.empty() ? 0 : Length(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) width += 1 + Length(words[i]);
    widest = std::max(widest, width);
  }
  return widest;
}

int InlineText::LongestWord() const {
  int longest = 0;
  for (const auto& words : lines_) {
    for (const std::string& word : words) longest = std::max(longest, Length(word));
  }
  return longest;
}

PageLines WrapText(const InlineText& text, int width) {
  // At least 1, because with no room the loop that cuts long words would never end.
  const auto room = static_cast<std::size_t>(std::max(width, 1));
  PageLines lines;
  for (const auto& words : text.Lines()) {
    std::string line;
    bool started = false;  // `line` holds a word, or an empty hard-broken line stands here
    for (const std::string& word : words) {
      // The 1 is the blank: with room for 10, "hello" and "page" make 5 + 1 + 4 = 10 and still
      // fit.
      if (started && line.size() + 1 + word.size() <= room) {
        line += ' ';
        line += word;
        continue;
      }
      if (started) lines.push_back(std::move(line));
      std::string_view rest = word;
      // With room for 10, a word of 25 gives two full lines, and its last 5 characters stay open
      // for the words after it.
      while (rest.size() > room) {
        lines.emplace_back(rest.substr(0, room));
        rest.remove_prefix(room);
      }
      line = rest;
      started = true;
    }
    // Also reached for a line without words, which keeps an empty line between two texts.
    lines.push_back(std::move(line));
  }
  const auto isEmpty = [](const std::string& line) { return line.empty(); };
  lines.erase(lines.begin(), std::find_if_not(lines.begin(), lines.end(), isEmpty));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace selfdoc
