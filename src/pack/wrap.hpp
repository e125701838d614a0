// --wrap: lines longer than a width broken at blanks, and in text without blanks (Chinese,
// Japanese) between ideographs (pack/markdown/text_width.hpp). The continuation lines keep the
// first line's indentation, or none where that is half the width or more; only a word longer
// than the room it gets on its line is cut, and one that fits on a continuation line moves there
// whole. Widths count columns: in code page 437 a column a byte (tabs expanded), in UTF-8 as the
// shared width table gives them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/stages.hpp"

namespace selfdoc {

// Wraps lines that arrive in pieces, handing on each part as soon as it is settled, so that a
// line of any length needs no more than its width and a piece.
class LineWrapper {
 public:
  LineWrapper(int width, LineSink& out);

  // More of the current line, which takes `columns`.
  void Append(std::string_view text, int columns);
  // The current line ends.
  void EndLine();
  // The text is UTF-8 from here on; what is pending, code page 437, becomes UTF-8 too.
  void UseUtf8();

 private:
  // A character of the pending text: its bytes, columns and first code point.
  struct Character {
    std::size_t length;
    int width;
    char32_t first;
  };
  // How far the pending text fits its room, and where in that it may break last: bytes from the
  // start of Pending(), and the columns before them.
  struct Breaks {
    std::size_t fit = 0;
    int fitColumns = 0;
    std::size_t last = 0;  // 0 for none
    int lastColumns = 0;
    bool lastIsBlank = false;  // at a blank, which is dropped; else between two ideographs
  };

  std::string_view Pending() const;
  int Room() const;
  Character CharacterAt(std::size_t at) const;  // `at` counted in Pending()
  // Whether the line may break between two characters without a blank: in UTF-8 between
  // ideographs (pack/markdown/text_width.hpp).
  bool BreaksBetween(char32_t before, char32_t after) const;
  Breaks FindBreaks(std::size_t lead) const;
  // The bytes and the columns of the word that starts at `from`, up to where the line may break;
  // counted no further than `most` columns and the character after them.
  std::pair<std::size_t, int> WordAt(std::size_t from, int most) const;
  // The indentation of the continuation lines of a first line indented by `lead`.
  int ContinuationIndent(std::size_t lead) const;
  // Breaks the pending text while it is longer than its room, or until a break must wait for more
  // of the line (BreakOnce).
  void BreakWhileTooLong(bool lineEnded);
  bool BreakOnce(bool lineEnded);
  // The first `bytes` of Pending(), which take `columns`, are done with.
  void Consume(std::size_t bytes, int columns);
  void HandOn(std::string_view part);

  int width_;
  LineSink& out_;
  bool utf8_ = false;
  std::string pending_;    // the line's text from start_ on has not gone on yet
  std::size_t start_ = 0;
  int pendingColumns_ = 0;  // the columns of Pending()
  bool continued_ = false;  // part of the line has gone on
  int indent_ = 0;          // the continuation lines' indentation
  bool skippingBlanks_ = false;  // the blanks after a break are dropped
  std::string part_;
};

// `line` broken at `width` as LineWrapper breaks it, the line code page 437 or UTF-8.
std::vector<std::string> WrapLine(std::string_view line, int width, bool utf8 = false);

}  // namespace selfdoc
