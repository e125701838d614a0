/*
 * Holds the one screen model and the functions that change it; nothing here reaches a terminal.
 * Rows and columns count from 1. Text, attribute, scroll and clear calls set `drawn`, even when
 * clipping leaves nothing to change, while cursor calls do not. Reset sizes the grid and must come
 * before any drawing.
 */
#include "platform/screen.hpp"

#include <algorithm>
#include <string>

namespace selfdoc {

void ScreenModel::Reset(int rowCount, int colCount, bool isMonochrome) {
  rows = rowCount;
  cols = colCount;
  monochrome = isMonochrome;
  startAttr = 0x07;
  // Uses rows, cols and startAttr, so those are set first.
  cells.assign(static_cast<std::size_t>(rows * cols), Cell{' ', startAttr});
  cursorRow = cursorCol = 1;
  cursorVisible = true;
  cursorShape = CursorShape::Normal;
  scrolls.clear();
  drawn = false;
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols; ++col) text += static_cast<char>(At(row, col).ch);
  return text;
}

ScreenModel& Screen() {
  static ScreenModel screen;
  return screen;
}

uint16_t ScreenRows() { return static_cast<uint16_t>(Screen().rows); }
uint16_t ScreenCols() { return static_cast<uint16_t>(Screen().cols); }
uint8_t StartAttr() { return Screen().startAttr; }

void PutText(std::string_view text, int row, int col, uint8_t attr) {
  ScreenModel& s = Screen();
  s.drawn = true;
  // Text starting left of column 1 is dropped whole, while text running past the right edge is
  // cut: "hello" at column 78 of 80 stores "hel".
  if (row < 1 || row > s.rows || col < 1) return;
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= s.cols; ++i) {
    s.At(row, col + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void SetAttrs(int count, int row, int col, uint8_t attr) {
  ScreenModel& s = Screen();
  s.drawn = true;
  if (row < 1 || row > s.rows || col < 1) return;
  for (int c = col; c < col + count && c <= s.cols; ++c) s.At(row, c).attr = attr;
}

namespace {

// Moves the window by one row. The bounds are inclusive and clipped to the screen first; a window
// left empty by that records no scroll.
void ScrollWindow(int x1, int y1, int x2, int y2, bool up) {
  ScreenModel& s = Screen();
  s.drawn = true;
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, s.cols);
  y2 = std::min(y2, s.rows);
  if (x1 > x2 || y1 > y2) return;
  const int step = up ? 1 : -1;
  const int first = up ? y1 : y2;
  const int last = up ? y2 : y1;
  // Goes in the direction that reads each row before it is overwritten. Scrolling rows 2 to 4 up
  // copies 3 to 2, then 4 to 3, and blanks 4. A window of one row is only blanked.
  for (int row = first; row != last; row += step) {
    std::copy(&s.At(row + step, x1), &s.At(row + step, x2) + 1, &s.At(row, x1));
  }
  std::fill(&s.At(last, x1), &s.At(last, x2) + 1, Cell{' ', s.startAttr});
  s.scrolls.push_back(ScrollEvent{x1, y1, x2, y2, up});
}

}  // namespace

// Each line is a scroll and an event of its own; a count of 0 or less does nothing.
void ScrollUp(int x1, int y1, int x2, int y2, int lines) {
  for (int i = 0; i < lines; ++i) ScrollWindow(x1, y1, x2, y2, true);
}

void ScrollDown(int x1, int y1, int x2, int y2, int lines) {
  for (int i = 0; i < lines; ++i) ScrollWindow(x1, y1, x2, y2, false);
}

void ClearScreen() {
  ScreenModel& s = Screen();
  s.drawn = true;
  std::fill(s.cells.begin(), s.cells.end(), Cell{' ', s.startAttr});
  s.cursorRow = s.cursorCol = 1;
}

void CursorOff() { Screen().cursorVisible = false; }

void CursorOn() {
  Screen().cursorVisible = true;
  Screen().cursorShape = CursorShape::Normal;
}

void GotoCursor(int row, int col) {
  Screen().cursorRow = row;
  Screen().cursorCol = col;
}

void SetCursorShape(CursorShape shape) { Screen().cursorShape = shape; }

// Reduces a colour attribute to one of five monochrome ones and carries bit 0x80 over. 0x9E has
// background 1 and foreground 14, so it maps to 0x0F and returns 0x8F; 0x30 becomes 0x70.
uint8_t MapAttr(uint8_t attr) {
  if (!Screen().monochrome) return attr;
  const int background = (attr >> 4) & 0x07;
  const int foreground = attr & 0x0F;
  uint8_t mapped;
  // Background 1 with foreground 0 counts as reverse here, as the next branch would turn it into
  // 0x00, black on black.
  if (background >= 2 || (background == 1 && foreground == 0)) {
    mapped = 0x70;
  } else if (foreground == 0) {
    mapped = 0x00;
  } else if (foreground == 1) {
    mapped = 0x01;
  } else if (foreground <= 13) {
    mapped = 0x07;
  } else {
    mapped = 0x0F;
  }
  return static_cast<uint8_t>(mapped | (attr & 0x80));
}

}  // namespace selfdoc
