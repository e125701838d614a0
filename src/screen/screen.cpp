#include "screen/screen.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/cp437.hpp"

namespace selfdoc {

void Cell::SetLong(std::string_view character) {
  std::size_t kept = std::min(character.size(), TextCapacity);
  // A sequence too long for the cell keeps the code points that fit whole.
  while (kept < character.size() && kept > 0 && (static_cast<uint8_t>(character[kept]) & 0xC0) == 0x80) --kept;
  std::memcpy(text.data(), character.data(), kept);
  length = static_cast<uint8_t>(kept);
}

Cell GlyphCell(uint8_t byte, uint8_t attr) { return Cell(GlyphUtf8(byte), attr); }

ScreenModel::ScreenModel(int rowCount, int colCount, bool isMonochrome)
    : rows(rowCount), cols(colCount), monochrome(isMonochrome), cells(static_cast<std::size_t>(rows * cols), BlankCell(startAttr)) {}

void ScreenModel::Resize(int rowCount, int colCount) {
  rows = rowCount;
  cols = colCount;
  cells.assign(static_cast<std::size_t>(rows * cols), BlankCell(startAttr));
  cursor.row = std::min(cursor.row, rows);
  cursor.col = std::min(cursor.col, cols);
  scrolls.clear();
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols; ++col) {
    const Cell& cell = At(row, col);
    if (cell.flags & Cell::WideContinued) continue;
    text += static_cast<char>(Cp437FromUtf8(cell.Text()).value_or('?'));
  }
  return text;
}

std::string ScreenModel::RowUtf8(int row) const {
  std::string text;
  for (int col = 1; col <= cols; ++col) text += At(row, col).Text();
  return text;
}

void ScreenModel::PutText(std::string_view text, int row, int col, uint8_t attr) {
  drawn = true;
  if (row < 1 || row > rows || col < 1) return;
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= cols; ++i) {
    At(row, col + static_cast<int>(i)) = GlyphCell(static_cast<uint8_t>(text[i]), attr);
  }
}

std::span<Cell> ScreenModel::Row(int row) {
  drawn = true;
  return {&At(row, 1), static_cast<std::size_t>(cols)};
}

void ScreenModel::PutCells(const std::vector<Cell>& row, int rowNumber, int col) {
  drawn = true;
  if (rowNumber < 1 || rowNumber > rows || col < 1) return;
  for (std::size_t i = 0; i < row.size() && col + static_cast<int>(i) <= cols; ++i) {
    At(rowNumber, col + static_cast<int>(i)) = row[i];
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
  for (int row = first; row != last; row += step) {
    std::copy(&At(row + step, x1), &At(row + step, x2) + 1, &At(row, x1));
  }
  std::fill(&At(last, x1), &At(last, x2) + 1, BlankCell(startAttr));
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
  std::fill(cells.begin(), cells.end(), BlankCell(startAttr));
  cursor.row = cursor.col = 1;
}

}  // namespace selfdoc
