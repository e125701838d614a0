// --wrap: lines longer than a width broken at blanks. The continuation lines keep the first
// line's indentation, or none where that is half the width or more; only a word longer than the
// room it gets on its line is cut, and one that fits on a continuation line moves there whole. Widths and lengths count stored characters (code page 437, tabs expanded).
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

  // More of the current line.
  void Append(std::string_view text);
  // The current line ends.
  void EndLine();

 private:
  std::string_view Pending() const;
  int Room() const;
  // The indentation of the continuation lines of a first line indented by `lead`.
  int ContinuationIndent(std::size_t lead) const;
  // Breaks the pending text while it is longer than its room, or until a break must wait for more
  // of the line (BreakOnce).
  void BreakWhileTooLong(bool lineEnded);
  bool BreakOnce(bool lineEnded);
  void HandOn(std::string_view part);

  int width_;
  LineSink& out_;
  std::string pending_;    // the line's text from start_ on has not gone on yet
  std::size_t start_ = 0;
  bool continued_ = false;  // part of the line has gone on
  int indent_ = 0;          // the continuation lines' indentation
  bool skippingBlanks_ = false;  // the blanks after a break are dropped
  std::string part_;
};

// `line` broken at `width` as LineWrapper breaks it.
std::vector<std::string> WrapLine(std::string_view line, int width);

}  // namespace selfdoc
