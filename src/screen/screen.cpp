/*
 * Changes the cell grid in memory. At checks no bounds, so text, attribute and scroll calls clip
 * or reject their coordinates before using it. ScrollUp and ScrollDown repeat ScrollWindow, which
 * logs each one-row step in scrolls.
 */
#include "screen/screen.hpp"

#include <algorithm>
#include <string>

namespace selfdoc {

// Members initialise in declaration order: cells must stay declared after rows, cols and
// startAttr, which it reads.
ScreenModel::ScreenModel(int rowCount, int colCount, bool isMonochrome)
    : rows(rowCount),
      cols(colCount),
      monochrome(isMonochrome),
      cells(static_cast<std::size_t>(rows * cols), Cell{' ', startAttr}) {}

void ScreenModel::Resize(int rowCount, int colCount) {
  rows = rowCount;
  cols = colCount;
  cells.assign(static_cast<std::size_t>(rows * cols), Cell{' ', startAttr});
  cursor.row = std::min(cursor.row, rows);
  cursor.col = std::min(cursor.col, cols);
  // Recorded windows are in the old grid's coordinates.
  scrolls.clear();
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols; ++col) text += static_cast<char>(At(row, col).ch);
  return text;
}

void ScreenModel::PutText(std::string_view text, int row, int col, uint8_t attr) {
  drawn = true;
  // A start left of column 1 rejects the whole text, while the right side is clipped: 5 characters
  // at column 78 of 80 fill 3 cells.
  if (row < 1 || row > rows || col < 1) return;
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= cols; ++i) {
    At(row, col + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void ScreenModel::SetAttrs(int count, int row, int col, uint8_t attr) {
  drawn = true;
  if (row < 1 || row > rows || col < 1) return;
  for (int c = col; c < col + count && c <= cols; ++c) At(row, c).attr = attr;
}

void ScreenModel::ScrollWindow(int x1, int y1, int x2, int y2, bool up) {
  drawn = true;
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, cols);
  y2 = std::min(y2, rows);
  if (x1 > x2 || y1 > y2) return;
  const int step = up ? 1 : -1;
  const int first = up ? y1 : y2;
  const int last = up ? y2 : y1;
  // Starts at the edge the text moves towards, so each row is read before it is overwritten: up
  // over rows 2 to 5 copies 3, 4, 5 onto 2, 3, 4, then blanks 5. A one-row window is only blanked.
  for (int row = first; row != last; row += step) {
    std::copy(&At(row + step, x1), &At(row + step, x2) + 1, &At(row, x1));
  }
  std::fill(&At(last, x1), &At(last, x2) + 1, Cell{' ', startAttr});
  scrolls.push_back(ScrollEvent{x1, y1, x2, y2, up});
}

void ScreenModel::ScrollUp(int x1, int y1, int x2, int y2, int lines) {
  for (int i = 0; i < lines; ++i) ScrollWindow(x1, y1, x2, y2, true);
}

void ScreenModel::ScrollDown(int x1, int y1, int x2, int y2, int lines) {
  for (int i = 0; i < lines; ++i) ScrollWindow(x1, y1, x2, y2, false);
}

void ScreenModel::ClearScreen() {
  drawn = true;
  std::fill(cells.begin(), cells.end(), Cell{' ', startAttr});
  cursor.row = cursor.col = 1;
}

}  // namespace selfdoc
