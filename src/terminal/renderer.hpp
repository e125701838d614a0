// Turns the screen model into the bytes that make a terminal show it, sending only what changed
// since the last frame. It only computes bytes: it keeps a copy of what the terminal shows, and
// the caller writes the frame.
//
// Sequences sent (ECMA-48 / DEC names):
//   ESC [ 2 J            ED, erase the whole display (first frame, and after the screen was written over)
//   ESC [ row ; col H    CUP, cursor position
//   ESC [ Ps ; ... m     SGR: 0 reset, 1 bold, 4 underline, 5 blink, 7 reverse, 30-37/90-97 and 40-47
//                        colours, 38;2;r;g;b and 48;2;r;g;b 24-bit colours
//   ESC [ top ; bottom r DECSTBM, scroll region (it puts the cursor home)
//   LF                   at the region's bottom: scroll the region up one row
//   ESC M                RI, at the region's top: scroll the region down one row
//   CR                   to column 1 of the cursor's row
//   ESC [ ? 25 l / h     DECTCEM, hide / show the cursor
//   ESC [ Ps SP q        DECSCUSR, cursor shape: 0 the terminal's default, 2 block, 4 underline
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "terminal/terminal_caps.hpp"

namespace selfdoc {

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalCaps caps) : caps_(caps) {}

  // The bytes that bring the terminal from what it shows to `screen`, including the window scrolls
  // the model has recorded since the last frame. Afterwards the terminal is taken to show `screen`.
  std::string Render(const ScreenModel& screen);
  // What the terminal shows is no longer known (something else wrote on it, or it was given back
  // and taken again): the next frame erases and paints everything, sets the scroll region again
  // and sends the cursor's visibility, place and shape afresh.
  void Invalidate();
  // The rows the terminal has, when it has fewer than the screen: rows below them are not drawn
  // and no scroll region is kept.
  void SetTerminalRows(int rows) { terminalRows_ = rows; }

 private:
  // What the terminal shows in a cell, in 8 bytes: the first bytes of the character (a character
  // of one code point is all there), its length, attribute and flags. The whole text of a longer
  // character is kept in longText_.
  struct ShownCell {
    std::array<char, 4> head;
    uint8_t length;
    uint8_t attr;
    uint8_t flags;
    bool known;
  };
  static constexpr std::size_t HeadSize = 4;
  static ShownCell Compact(const Cell& cell);

  void StartFrame(const ScreenModel& screen, std::string& out);
  int ShownRows() const;
  int KeptRegionBottom() const;
  void SetRegion(int top, int bottom, std::string& out);
  void ApplyScroll(const ScrollEvent& scroll, std::string& out);
  bool IsShown(const ScreenModel& screen, int row, int col) const;
  void PaintRow(const ScreenModel& screen, int row, std::string& out);
  void PaintCell(const ScreenModel& screen, int row, int col, std::string& out);
  void MoveCursor(int row, int col, std::string& out);
  void SetAttr(const ScreenModel& screen, uint8_t attr, std::string& out);
  void PlaceCursor(const ScreenModel& screen, std::string& out);
  [[gnu::always_inline]] std::size_t Index(int row, int col) const {
    return static_cast<std::size_t>((row - 1) * cols_ + (col - 1));
  }
  [[gnu::always_inline]] ShownCell& Shown(int row, int col) { return shown_[Index(row, col)]; }
  void Record(int row, int col, const Cell& cell);

  TerminalCaps caps_;
  bool known_ = false;
  int rows_ = 0, cols_ = 0;
  int terminalRows_ = 0;               // 0: as many as the screen
  int regionTop_ = 0, regionBottom_ = 0;  // the scroll region set; 0: the whole screen
  std::vector<ShownCell> shown_;
  // The text of each shown character longer than a head, by cell; empty until there is one.
  std::vector<std::string> longText_;
  int cursorRow_ = 0, cursorCol_ = 0;  // 0: not known
  int attr_ = -1;                      // -1: not known
  int cursorVisible_ = -1;             // -1: not known
  int cursorShape_ = -1;
};

// The SGR sequence for an attribute (on a monochrome screen, as its mapped attribute).
std::string SgrForAttr(uint8_t attr, bool monochrome, bool truecolor);

}  // namespace selfdoc
