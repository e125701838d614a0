// The Windows console's cells for the screen model: each cell's glyph and attribute, and the rows
// and the cursor a present writes, checked on a console that the frames are applied to.
#include "windows/console_cells.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "screen/screen.hpp"

namespace selfdoc {
namespace {

TEST(WindowsConsoleCells, ACellIsItsGlyphAndTheAttributeWithoutBlink) {
  struct Case {
    const char* name;
    Cell cell;
    bool monochrome;
    ConsoleCell expected;
  };
  const Case cases[] = {
      {"a letter in yellow on blue", GlyphCell('A', 0x1E), false, {u'A', 0x1E}},
      {"box drawing", GlyphCell(0xC9, 0x1E), false, {u'╔', 0x1E}},
      {"a control byte's picture", GlyphCell(0x1B, 0x07), false, {u'←', 0x07}},
      {"the blank bytes", GlyphCell(0x00, 0x07), false, {u' ', 0x07}},
      {"blink masked, the background kept", GlyphCell('x', 0xCF), false, {u'x', 0x4F}},
      {"monochrome bright", GlyphCell('x', 0x1E), true, {u'x', 0x0F}},
      {"monochrome reverse", GlyphCell('x', 0x70), true, {u'x', 0x70}},
      {"monochrome reverse, blink masked", GlyphCell('x', 0xF0), true, {u'x', 0x70}},
      {"monochrome underline", GlyphCell('x', 0x01), true, {u'x', 0x07 | ConsoleUnderscore}},
      {"monochrome blank shows no character", GlyphCell('x', 0x00), true, {u' ', 0x07}},
  };
  for (const Case& c : cases) {
    const ConsoleCell cell = ConsoleCellOf(c.cell, c.monochrome);
    EXPECT_EQ(cell.character, c.expected.character) << c.name;
    EXPECT_EQ(cell.attributes, c.expected.attributes) << c.name;
  }
}

// A row of UTF-8 cells: a wide character in its two halves, one beyond the Basic Multilingual
// Plane as U+FFFD in each of its columns, a letter with a combining mark as the letter.
TEST(ConsoleCells, WideCharactersAreTwoHalvesAndThoseBeyondThePlaneReplaced) {
  ScreenModel screen(1, 6, false);
  screen.PutCells({Cell("中", 0x1E, Cell::Wide), Cell("", 0x1E, Cell::WideContinued),
                   Cell("\xF0\x9F\x98\x80", 0x1E, Cell::Wide | Cell::Uncertain), Cell("", 0x1E, Cell::WideContinued),
                   Cell("e\xCC\x81", 0x1E), Cell("x", 0x70)},
                  1, 1);
  std::vector<ConsoleCell> row(6);
  ConsoleRowOf(screen, 1, row);
  const std::vector<ConsoleCell> expected = {
      {u'中', 0x1E | ConsoleLeadingHalf}, {u'中', 0x1E | ConsoleTrailingHalf}, {u'\uFFFD', 0x1E},
      {u'\uFFFD', 0x1E}, {u'e', 0x1E}, {u'x', 0x70}};
  EXPECT_EQ(row, expected);
}

// A console as the frames leave it: cells written where the frames say, nothing else.
class Console {
 public:
  // The filler's attribute 0xFF has the blink bit set, which converted cells have lost, so a cell
  // that no frame has written can't pass for a correct one in Shows.
  Console(int rows, int cols) : cols_(cols), cells_(static_cast<std::size_t>(rows * cols), ConsoleCell{u'?', 0xFF}) {}

  // A failed ASSERT leaves only this function, not the calling test. The size check has to come
  // before the copy, which relies on it.
  void Apply(const ConsoleFrame& frame) {
    for (const ConsoleRows& rows : frame.rows) {
      ASSERT_EQ(frame.cols, cols_);
      ASSERT_EQ(rows.cells.size(), static_cast<std::size_t>(rows.count * cols_));
      ASSERT_LE(rows.count * cols_, MaxCellsPerWrite);
      // Rows count from 1 and cells are stored row after row: with 80 columns, row 5 starts at
      // index (5 - 1) * 80 = 320.
      std::copy(rows.cells.begin(), rows.cells.end(), cells_.begin() + (rows.top - 1) * cols_);
    }
    // A frame without a cursor means no change, so the last one stays.
    if (frame.cursor) cursor = *frame.cursor;
  }

  // Every cell as the model has it.
  bool Shows(const ScreenModel& screen) const {
    // The loop runs over the console's cells, so the model must have the same size; a new size
    // needs a new Console.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (!(cells_[i] == ConsoleCellOf(screen.cells[i], screen.monochrome))) return false;
    }
    return true;
  }

  ConsoleCursor cursor;

 private:
  int cols_;
  std::vector<ConsoleCell> cells_;
};

// Differs from the sizes expected for Underline (25) and Block (100), so the cursor test can tell
// the three shapes apart.
constexpr int NormalCursorSize = 20;

int RowsWritten(const ConsoleFrame& frame) {
  int count = 0;
  for (const ConsoleRows& rows : frame.rows) count += rows.count;
  return count;
}

TEST(WindowsConsolePresenter, WritesOnlyTheRowsThatChangedAndAfterAScrollTheRowsItMoved) {
  ScreenModel screen(25, 80, false);
  // The presenter remembers what it last handed out, so each step below depends on the frames
  // taken before it.
  ConsolePresenter presenter(NormalCursorSize);
  Console console(25, 80);
  for (int row = 1; row <= 25; ++row) screen.PutText("row " + std::to_string(row), row, 1, 0x1E);
  const ConsoleFrame first = presenter.Frame(screen);
  EXPECT_EQ(RowsWritten(first), 25);
  ASSERT_EQ(first.rows.size(), 1u);  // one write holds the whole screen
  console.Apply(first);
  EXPECT_TRUE(console.Shows(screen));

  EXPECT_TRUE(presenter.Frame(screen).rows.empty());

  // Three cells of row 5 from column 2 change in attribute only, which must be enough to have the
  // row written.
  screen.SetAttrs(3, 5, 2, 0x69);
  screen.PutText("x", 7, 80, 0x1E);
  screen.PutText("y", 8, 1, 0x1E);
  const ConsoleFrame changed = presenter.Frame(screen);
  ASSERT_EQ(changed.rows.size(), 2u);  // row 5, and rows 7 and 8 together
  EXPECT_EQ(changed.rows[0].top, 5);
  EXPECT_EQ(changed.rows[0].count, 1);
  EXPECT_EQ(changed.rows[1].top, 7);
  EXPECT_EQ(changed.rows[1].count, 2);
  console.Apply(changed);
  EXPECT_TRUE(console.Shows(screen));

  // Rows 1 to 24 all hold different text, so moving them up by one changes every one of them. Row
  // 25 lies outside the scrolled window.
  screen.ScrollUp(1, 1, 80, 24, 1);
  screen.PutText("new last row", 24, 1, 0x1E);
  const ConsoleFrame scrolled = presenter.Frame(screen);
  EXPECT_EQ(RowsWritten(scrolled), 24);  // the window's rows written again, the status row not
  console.Apply(scrolled);
  EXPECT_TRUE(console.Shows(screen));

  // The model has not changed since the last frame; forgetting the console is what brings all 25
  // rows back.
  presenter.Invalidate();
  EXPECT_EQ(RowsWritten(presenter.Frame(screen)), 25);
}

TEST(WindowsConsolePresenter, AWideScreenIsWrittenInRunsThatOneWriteTakes) {
  ScreenModel screen(255, 255, false);
  ConsolePresenter presenter(NormalCursorSize);
  Console console(255, 255);
  screen.PutText("x", 255, 255, 0x4F);
  const ConsoleFrame frame = presenter.Frame(screen);
  EXPECT_EQ(RowsWritten(frame), 255);
  // 31 rows make 7905 cells and a 32nd would make 8160, too many for one write. Eight full runs
  // cover 248 rows, which leaves 7.
  EXPECT_EQ(frame.rows.size(), 9u);  // 31 rows of 255 cells each, the last run 7 rows
  console.Apply(frame);
  EXPECT_TRUE(console.Shows(screen));
}

TEST(WindowsConsolePresenter, ANewSizeWritesEverything) {
  ScreenModel screen(25, 80, false);
  ConsolePresenter presenter(NormalCursorSize);
  screen.PutText("x", 1, 1, 0x1E);
  // The frame is dropped: the call only makes the presenter remember a 25x80 screen.
  presenter.Frame(screen);
  screen.Resize(30, 100);
  screen.PutText("x", 1, 1, 0x1E);
  Console console(30, 100);
  const ConsoleFrame frame = presenter.Frame(screen);
  EXPECT_EQ(frame.cols, 100);
  EXPECT_EQ(RowsWritten(frame), 30);
  console.Apply(frame);
  EXPECT_TRUE(console.Shows(screen));
}

// Random drawing, as the viewer's commands do it: after every frame the console shows the model.
TEST(WindowsConsolePresenter, TheConsoleShowsTheModelAfterEveryFrame) {
  // The fixed seed repeats the engine's numbers on each run. The drawing can still differ between
  // toolchains, since the distribution's algorithm and the order in which arguments are evaluated
  // are not fixed by the language.
  std::mt19937 random(24);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  ScreenModel screen(25, 80, pick(0, 1) == 1);
  ConsolePresenter presenter(NormalCursorSize);
  Console console(25, 80);
  for (int step = 0; step < 400; ++step) {
    const auto attr = static_cast<uint8_t>(pick(0, 255));
    switch (pick(0, 3)) {
      // Up to 80 characters may start as far right as column 80, so the text can run past the end
      // of the row.
      case 0: screen.PutText(std::string(static_cast<std::size_t>(pick(1, 80)), static_cast<char>(pick(0, 255))),
                             pick(1, 25), pick(1, 80), attr); break;
      case 1: screen.SetAttrs(pick(0, 80), pick(1, 25), pick(1, 80), attr); break;
      case 2: screen.ScrollUp(1, 1, 80, 24, 1); break;
      case 3: screen.ScrollDown(1, 1, 80, 24, 1); break;
    }
    // Only about one step in three takes a frame, so text, attributes and scrolls in both
    // directions pile up between frames.
    if (pick(0, 2) == 0) {
      console.Apply(presenter.Frame(screen));
      ASSERT_TRUE(console.Shows(screen)) << "after step " << step;
    }
  }
}

TEST(WindowsConsolePresenter, TheCursorIsSetWhenItChanges) {
  ScreenModel screen(25, 80, false);
  ConsolePresenter presenter(NormalCursorSize);
  screen.PutText("x", 1, 1, 0x1E);
  screen.cursor.visible = false;
  const ConsoleFrame first = presenter.Frame(screen);
  ASSERT_TRUE(first.cursor);
  EXPECT_FALSE(first.cursor->visible);
  // Frame itself records the cursor, so asking again without a change gives none.
  EXPECT_FALSE(presenter.Frame(screen).cursor);

  struct Case {
    const char* name;
    CursorShape shape;
    int row, col;
    int size;
  };
  // Each entry must differ from the one before, or its frame would carry no cursor. The second
  // changes only the column, the third only the shape. Size is the percentage of the cell that the
  // cursor fills.
  const Case cases[] = {{"at the prompt, overtyping", CursorShape::Underline, 25, 7, 25},
                        {"moved", CursorShape::Underline, 25, 9, 25},
                        {"inserting", CursorShape::Block, 25, 9, 100},
                        {"the console's own", CursorShape::Normal, 1, 1, NormalCursorSize}};
  for (const Case& c : cases) {
    screen.cursor = Cursor{.visible = true, .row = c.row, .col = c.col, .shape = c.shape};
    const ConsoleFrame frame = presenter.Frame(screen);
    ASSERT_TRUE(frame.cursor) << c.name;
    EXPECT_EQ(*frame.cursor, (ConsoleCursor{.visible = true, .size = c.size, .row = c.row, .col = c.col})) << c.name;
  }
  screen.cursor.visible = false;
  // This frame uses up the change to hidden, so the cursor in the next one can come only from
  // Invalidate.
  ASSERT_TRUE(presenter.Frame(screen).cursor);
  presenter.Invalidate();
  EXPECT_TRUE(presenter.Frame(screen).cursor);  // set again once the console is not known
}

}  // namespace
}  // namespace selfdoc
