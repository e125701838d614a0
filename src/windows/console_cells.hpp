// The screen model as the cells of a Windows console: what WriteConsoleOutputW writes for each
// cell, and the rows and the cursor that bring the console from what it shows to a new model.
// Pure: the console calls come from src/windows/console.cpp, so that these rules can be tested
// anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "screen/screen.hpp"

namespace selfdoc {

// A console cell (the fields of a CHAR_INFO): the glyph as UTF-16 and the console's attribute.
struct ConsoleCell {
  char16_t character = u' ';
  uint16_t attributes = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

// COMMON_LVB_UNDERSCORE: the console's underline, where it draws one.
constexpr uint16_t ConsoleUnderscore = 0x8000;
// COMMON_LVB_LEADING_BYTE and COMMON_LVB_TRAILING_BYTE: the two halves of a wide character.
constexpr uint16_t ConsoleLeadingHalf = 0x0100;
constexpr uint16_t ConsoleTrailingHalf = 0x0200;

// The console's cell for a cell of the model: its character (the first code point, U+FFFD for one
// beyond the Basic Multilingual Plane), and the PC attribute byte, which is the console's, with
// blink (bit 7), which a console cannot show, masked and the background kept. On a monochrome
// screen the attribute is first mapped (MapAttr): normal, bright and reverse as they are,
// underline as normal with the console's underline, blank as spaces.
ConsoleCell ConsoleCellOf(const Cell& cell, bool monochrome);
// The console's cells for row `row` of the model: a wide character in two cells, its leading and
// its trailing half.
void ConsoleRowOf(const ScreenModel& screen, int row, std::vector<ConsoleCell>& cells);

// Rows `top` to `top` + `count` - 1 (from 1) across the model's width: `cells`, row by row.
struct ConsoleRows {
  int top = 1;
  int count = 0;
  std::vector<ConsoleCell> cells;
};

// The cursor as the console sets it: SetConsoleCursorInfo (shown or not, and its size in percent
// of a cell), and SetConsoleCursorPosition (from 1) where it is shown.
struct ConsoleCursor {
  bool visible = false;
  int size = 0;
  int row = 1, col = 1;
  bool operator==(const ConsoleCursor&) const = default;
};

// What a present writes: the changed rows, in runs of whole rows that each stay within what one
// WriteConsoleOutputW takes, and the cursor when it changed.
struct ConsoleFrame {
  int cols = 0;
  std::vector<ConsoleRows> rows;
  std::optional<ConsoleCursor> cursor;
};

// Most cells one WriteConsoleOutputW is given: the console's own limit for one call is 64 KiB.
constexpr int MaxCellsPerWrite = 8000;

// Keeps a copy of what the console shows and gives the difference to a new screen model, a row
// at a time: a window scroll comes out as the rows it changed, written again.
class ConsolePresenter {
 public:
  // `normalCursorSize`: the size of the console's own cursor, for CursorShape::Normal.
  explicit ConsolePresenter(int normalCursorSize) : normalCursorSize_(normalCursorSize) {}

  // The rows and the cursor that bring the console to `screen`; afterwards the console is taken
  // to show it.
  ConsoleFrame Frame(const ScreenModel& screen);
  // What the console shows is no longer known: the next frame writes every row and the cursor.
  void Invalidate();

 private:
  ConsoleCursor CursorOf(const Cursor& cursor) const;

  int normalCursorSize_;
  bool known_ = false;
  int rows_ = 0, cols_ = 0;
  std::vector<ConsoleCell> shown_;
  std::optional<ConsoleCursor> cursor_;  // empty: not known
};

}  // namespace selfdoc
