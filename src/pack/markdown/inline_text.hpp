// Inline text as stored characters (code page 437, one byte each): words, the blanks between
// them where a line may break, and hard line breaks. Measured and wrapped here, whatever the
// Markdown or HTML it came from.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selfdoc {

// Lines of a page, each its stored characters.
using PageLines = std::vector<std::string>;

class InlineText {
 public:
  // Adds characters to the word being built: glyphs of two calls in a row form one word.
  void Append(std::string_view glyphs);
  // A blank: the word being built ends; blanks in a row count as one.
  void Space();
  // A hard line break: what follows starts a new line.
  void Break();
  // A line break unless the current line is still empty (the edge of an HTML block element).
  void EndLine();
  // The lines from here on belong to a heading of `level` (1 to 6), or to text (0): the edges
  // of an HTML heading element. Lines are wrapped alike whatever their level.
  void SetLevel(int level);

  bool Empty() const;
  // The characters of the longest line, its words set one blank apart.
  int NaturalWidth() const;
  // The characters of the longest word.
  int LongestWord() const;

  // Each hard-broken line's words.
  const std::vector<std::vector<std::string>>& Lines() const { return lines_; }

  // The text cut where the level of its lines changes: each run with its level.
  std::vector<std::pair<int, InlineText>> Sections() const;

 private:
  std::vector<std::vector<std::string>> lines_{1};
  std::vector<int> levels_{0};  // the level of each line
  bool inWord_ = false;  // the next Append goes on the last word of the last line
};

// The text broken at blanks into lines of at most `width` characters (at least 1), its hard
// breaks kept. A word longer than the width is cut, so no word is lost. Empty lines at the
// start and the end are left out.
PageLines WrapText(const InlineText& text, int width);

}  // namespace selfdoc
