// The screen model: an in-memory grid of character cells and a cursor. The viewer draws into it,
// and each platform presents it its own way. Rows and columns count from 1. It records the window
// scrolls it does, so that a terminal can be told to scroll too.
#pragma once

#include <array>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// A cell: the character it shows, as UTF-8 (a code point and the code points that join it, such
// as combining marks), and its attribute. A wide character takes two cells: the first holds it,
// the second continues it and holds nothing.
struct Cell {
  // The bytes a cell holds at most: a long emoji sequence; a longer one keeps its first code
  // points that fit.
  static constexpr std::size_t TextCapacity = 28;
  enum Flags : uint8_t {
    Wide = 1,           // the character takes this cell and the next
    WideContinued = 2,  // the second cell of a wide character
    Uncertain = 4,      // terminals disagree on the character's width: what follows is placed explicitly
  };

  Cell() { Set(" "); }
  Cell(std::string_view character, uint8_t attribute, uint8_t cellFlags = 0) : attr(attribute), flags(cellFlags) {
    Set(character);
  }

  std::string_view Text() const { return {text.data(), length}; }
  bool operator==(const Cell& other) const {
    return attr == other.attr && flags == other.flags && Text() == other.Text();
  }

  std::array<char, TextCapacity> text{};
  uint8_t length = 0;
  uint8_t attr = 0x07;
  uint8_t flags = 0;

 private:
  // A character of one code point, as most are, is copied here; a longer one by SetLong.
  void Set(std::string_view character) {
    if (character.size() > 4) {
      SetLong(character);
      return;
    }
    length = static_cast<uint8_t>(character.size());
    for (std::size_t i = 0; i < character.size(); ++i) text[i] = character[i];
  }
  void SetLong(std::string_view character);
};

// The cell of a code page 437 byte: its glyph.
Cell GlyphCell(uint8_t byte, uint8_t attr);
// A blank cell.
inline Cell BlankCell(uint8_t attr) { return Cell(" ", attr); }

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
  [[gnu::always_inline]] Cell& At(int row, int col) { return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))]; }
  [[gnu::always_inline]] const Cell& At(int row, int col) const { return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))]; }
  // The characters of a row as code page 437 bytes ("?" for one that has no glyph there, nothing
  // for the second cell of a wide one), for tests and tools.
  std::string RowText(int row) const;
  // The characters of a row as UTF-8.
  std::string RowUtf8(int row) const;

  // Writes the glyphs of the code page 437 `text` into the cells from (row, col) rightwards, all in
  // `attr`; stops at the end of the row. The cursor does not move.
  void PutText(std::string_view text, int row, int col, uint8_t attr);
  // The cells of row `row`, to draw into: the model counts as drawn.
  std::span<Cell> Row(int row);
  // Writes `cells` into the row from (row, col) rightwards; stops at the end of the row.
  void PutCells(const std::vector<Cell>& row, int rowNumber, int col);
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
