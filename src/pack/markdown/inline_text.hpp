// Inline text as stored characters: words, the blanks between them where a line may break (and
// the places between ideographs, where words join without a blank), and hard line breaks.
// Measured (text_width.hpp) and wrapped here, whatever the Markdown or HTML it came from.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selfdoc {

// Lines of a page, each its stored characters.
using PageLines = std::vector<std::string>;

// A word of inline text.
struct Word {
  std::string text;    // its stored characters
  bool whole = false;  // an address: never cut, but where it passes the viewer's reach
  bool joined = false;  // it follows the word before it without a blank (text without blanks)
};

class InlineText {
 public:
  // Adds characters to the word being built: glyphs of two calls in a row form one word.
  void Append(std::string_view glyphs);
  // Adds text to the word being built, which breaks where text without blanks may break
  // (between ideographs, BreaksBetween): each further part is a word joined to the one before.
  void AppendWords(std::string_view glyphs);
  // A blank: the word being built ends; blanks in a row count as one.
  void Space();
  // A hard line break: what follows starts a new line.
  void Break();
  // A line break unless the current line is still empty (the edge of an HTML block element).
  void EndLine();
  // The lines from here on belong to a heading of `level` (1 to 6), or to text (0): the edges
  // of an HTML heading element. Lines are wrapped alike whatever their level.
  void SetLevel(int level);
  // The last word holds an address, which is kept whole.
  void KeepLastWordWhole();

  bool Empty() const;
  // The columns of the longest line, its words set one blank apart (joined words none).
  int NaturalWidth() const;
  // The columns of the longest word (of a word joined to others, its own).
  int LongestWord() const;

  // Each hard-broken line's words.
  const std::vector<std::vector<Word>>& Lines() const { return lines_; }

  // The text cut where the level of its lines changes: each run with its level.
  std::vector<std::pair<int, InlineText>> Sections() const;

 private:
  // Appends to the word being written, lastCharacter_ left to the caller.
  void AppendToWord(std::string_view glyphs);

  std::vector<std::vector<Word>> lines_{1};
  std::vector<int> levels_{0};  // the level of each line
  bool inWord_ = false;  // the next Append goes on the last word of the last line
  char32_t lastCharacter_ = 0;  // the first code point of the last character of that word
};

// The room that lines of text are wrapped into.
struct LineRoom {
  int width = 1;       // the columns of a line (at least 1)
  int firstWidth = 1;  // the columns of the first line: fewer where a marker stands before it
  int reach = 1;       // the columns an address may take, alone on its line, before it is broken
};

// The room of lines `width` columns wide at `indentation` columns from the page's left edge:
// an address may reach as far as the viewer scrolls.
LineRoom RoomOf(int width, int indentation = 0);

// The text broken at blanks into lines of at most the room's width, its hard breaks kept. A word
// longer than the width is cut, so no word is lost; an address is not: where it does not fit on
// its line it starts a line of its own, even one past the width, and only past the room's reach
// it is broken, each further piece marked as the address's continuation. Where the first word
// does not fit in the first line's room, the first line stays empty. Empty lines at the start
// and the end are left out.
PageLines WrapText(const InlineText& text, const LineRoom& room);
PageLines WrapText(const InlineText& text, int width);

}  // namespace selfdoc
