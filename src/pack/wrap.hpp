// --wrap: lines longer than a width broken at blanks. The continuation lines keep the first
// line's indentation, or none where that is half the width or more; a word longer than the room
// is cut. Widths and lengths count stored characters (code page 437, tabs expanded).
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
  void BreakOnce();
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
