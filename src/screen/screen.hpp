// The screen model: an in-memory grid of character cells and a cursor. The viewer draws into it,
// and each platform presents it its own way. Rows and columns count from 1. It records the window
// scrolls it does, so that a terminal can be told to scroll too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t { Normal, Underline, Block };

struct Cursor {
  bool visible = true;
  int row = 1, col = 1;
  CursorShape shape = CursorShape::Normal;  // Normal: the display's own
};

// A window scroll the model has done.
struct ScrollEvent {
  int x1, y1, x2, y2;
  bool up;
};

struct ScreenModel {
  // No cells at all, until a screen of a size is assigned.
  ScreenModel() = default;
  // Every cell blank in startAttr, the cursor shown at row 1, column 1.
  ScreenModel(int rowCount, int colCount, bool isMonochrome);

  int rows = 0;
  int cols = 0;
  bool monochrome = false;
  // The attribute of console text, of the cleared screen and of the rows a scroll vacates.
  uint8_t startAttr = 0x07;
  std::vector<Cell> cells;  // rows * cols, row by row
  Cursor cursor;
  std::vector<ScrollEvent> scrolls;  // since the last present
  bool drawn = false;                // anything drawn yet: until then there is nothing to present

  // Takes a new size: every cell blank in startAttr, the cursor's look kept and its place kept
  // within the new size, the recorded scrolls dropped.
  void Resize(int rowCount, int colCount);
  Cell& At(int row, int col) { return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))]; }
  const Cell& At(int row, int col) const { return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))]; }
  // The characters of a row as they stand, for tests and tools.
  std::string RowText(int row) const;

  // Writes the characters of `text` into the cells from (row, col) rightwards, all in `attr`;
  // stops at the end of the row. The cursor does not move.
  void PutText(std::string_view text, int row, int col, uint8_t attr);
  // Gives `count` cells from (row, col) the attribute `attr`; their characters stay.
  void SetAttrs(int count, int row, int col, uint8_t attr);
  // Moves rows y1+1..y2 (columns x1..x2) up one row and blanks row y2 in startAttr, `lines` times.
  void ScrollUp(int x1, int y1, int x2, int y2, int lines);
  // Moves rows y1..y2-1 (columns x1..x2) down one row and blanks row y1 in startAttr, `lines` times.
  void ScrollDown(int x1, int y1, int x2, int y2, int lines);
  // Blanks every cell in startAttr and puts the cursor at row 1, column 1.
  void ClearScreen();

 private:
  void ScrollWindow(int x1, int y1, int x2, int y2, bool up);
};

}  // namespace selfdoc
