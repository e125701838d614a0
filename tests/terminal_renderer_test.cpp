// What the terminal is sent: only the difference, scrolls as scrolls, and never a raw control byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

#include "base/cp437.hpp"
#include "base/unicode.hpp"
#include "screen/screen.hpp"
#include "terminal/renderer.hpp"

namespace selfdoc {
namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:

  void FillRow(int row, const std::string& text, uint8_t attr) {
    screen.PutText(std::string(80, ' '), row, 1, attr);
    screen.PutText(text, row, 1, attr);
  }

  ScreenModel screen{25, 80, false};
  TerminalRenderer renderer{TerminalCaps{.utf8 = true, .truecolor = false}};
};

// The bytes of the frame with every escape sequence removed: what shows as text.
std::string TextOf(const std::string& frame) {
  std::string text;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != '\x1B') {
      text += frame[i];
      continue;
    }
    if (i + 1 < frame.size() && frame[i + 1] == '[') {
      i += 2;
      while (i < frame.size() && !(frame[i] >= 0x40 && frame[i] <= 0x7E)) ++i;
    } else {
      ++i;  // ESC 7, ESC 8, ESC M
    }
  }
  return text;
}

// A terminal as the renderer's bytes leave it: as much of xterm as the renderer uses, with the
// wait to wrap after the last column and the scroll region. A row that a scroll vacates holds
// marks of no colour, so that a row the renderer fails to paint again shows.
class Emulator {
 public:
  struct Shown {
    std::string glyph;
    std::string sgr;  // the SGR sequence in force when the cell was written
  };

  // `disagrees`: the terminal takes the characters whose width terminals disagree on as one column
  // where the tables say two, and as two where they say one.
  Emulator(int rows, int cols, bool disagrees = false)
      : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)), disagrees_(disagrees) {
    bottom_ = rows;
  }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }
  const Shown& At(int row, int col) const { return cells_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)]; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorStyle() const { return cursorStyle_; }  // DECSCUSR's parameter

 private:
  Shown& Cell(int row, int col) { return cells_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)]; }

  std::size_t Step(const std::string& bytes, std::size_t i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == '\r') {
      col_ = 1, wrap_ = false;
      return i + 1;
    }
    if (byte == '\n') {
      LineFeed();
      return i + 1;
    }
    if (byte == 0x1B) return Escape(bytes, i);
    const TextCharacter character = NextCharacter(bytes, i);
    int width = character.width;
    if (disagrees_ && character.uncertain) width = 3 - width;
    Print(bytes.substr(i, character.length), width);
    return i + character.length;
  }

  std::size_t Escape(const std::string& bytes, std::size_t i) {
    const char kind = bytes.at(i + 1);
    if (kind == '7') saved_ = {row_, col_};
    if (kind == '8') std::tie(row_, col_) = saved_;
    if (kind == 'M') {
      wrap_ = false;
      if (row_ == top_) {
        Scroll(false);
      } else if (row_ > 1) {
        --row_;
      }
    }
    if (kind != '[') return i + 2;
    std::size_t end = i + 2;
    while (!(bytes.at(end) >= 0x40 && bytes.at(end) <= 0x7E)) ++end;
    const std::string parameters = bytes.substr(i + 2, end - i - 2);
    Control(bytes[end], parameters, bytes.substr(i, end - i + 1));
    return end + 1;
  }

  void Control(char final, const std::string& parameters, const std::string& sequence) {
    int first = 0, second = 0;
    std::sscanf(parameters.c_str(), "%d;%d", &first, &second);
    switch (final) {
      case 'H':
        row_ = std::max(first, 1), col_ = std::max(second, 1), wrap_ = false;
        break;
      case 'r':
        top_ = std::max(first, 1), bottom_ = second > 0 ? second : rows_;
        row_ = col_ = 1, wrap_ = false;
        break;
      case 'J':
        for (Shown& cell : cells_) cell = {" ", sgr_};
        break;
      case 'm':
        sgr_ = sequence;
        break;
      case 'h':
      case 'l':
        if (parameters == "?25") cursorVisible_ = final == 'h';
        break;
      case 'q':
        cursorStyle_ = first;
        break;
      default:
        break;
    }
  }

  // As xterm does: a character written over either half of a wide one blanks its other half; the
  // second column of a wide character holds "".
  void Print(const std::string& glyph, int width) {
    if (wrap_ || (width == 2 && col_ == cols_)) {
      col_ = 1;
      LineFeed();
    }
    for (int col = col_; col < col_ + width; ++col) {
      if (Cell(row_, col).glyph.empty() && col > 1) Cell(row_, col - 1) = {" ", Cell(row_, col - 1).sgr};
      if (col < cols_ && Cell(row_, col + 1).glyph.empty()) Cell(row_, col + 1) = {" ", Cell(row_, col + 1).sgr};
    }
    Cell(row_, col_) = {glyph, sgr_};
    if (width == 2) Cell(row_, col_ + 1) = {"", sgr_};
    if (col_ + width > cols_) {
      col_ = cols_;
      wrap_ = true;
    } else {
      col_ += width;
    }
  }

  void LineFeed() {
    wrap_ = false;
    if (row_ == bottom_) {
      Scroll(true);
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void Scroll(bool up) {
    const int step = up ? 1 : -1;
    const int first = up ? top_ : bottom_, last = up ? bottom_ : top_;
    for (int row = first; row != last; row += step) {
      for (int col = 1; col <= cols_; ++col) Cell(row, col) = Cell(row + step, col);
    }
    for (int col = 1; col <= cols_; ++col) Cell(last, col) = {"?", "no colour"};
  }

  int rows_, cols_;
  std::vector<Shown> cells_;
  int row_ = 1, col_ = 1;
  bool wrap_ = false;
  int top_ = 1, bottom_;
  std::pair<int, int> saved_{1, 1};
  std::string sgr_ = "\x1B[0m";
  bool disagrees_;
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
};

// Every cell of the model as the emulated terminal shows it: its glyph in its colours ("" for the
// second column of a wide character). `excused`: a cell that may show otherwise.
void ExpectShows(const Emulator& terminal, const ScreenModel& screen, const std::string& when,
                 const std::function<bool(int row, int col, const Emulator::Shown&)>& excused = {}) {
  for (int row = 1; row <= screen.rows; ++row) {
    for (int col = 1; col <= screen.cols; ++col) {
      const Cell& cell = screen.At(row, col);
      const Emulator::Shown& shown = terminal.At(row, col);
      if (excused && excused(row, col, shown)) continue;
      ASSERT_EQ(shown.glyph, cell.Text()) << when << " at " << row << "," << col;
      // Both columns of a wide character show in the colours of its first.
      const bool continued = (cell.flags & Cell::WideContinued) != 0 && col > 1;
      const uint8_t attr = continued ? screen.At(row, col - 1).attr : cell.attr;
      ASSERT_EQ(shown.sgr, SgrForAttr(attr, false, false)) << when << " at " << row << "," << col;
    }
  }
}

TEST_F(TerminalRendererTest, FirstFrameErasesSetsTheRegionAndPaintsAndAnUnchangedOneSendsNothing) {
  const std::string line(80, 'a');
  for (int row = 1; row <= 24; ++row) FillRow(row, line, 0x1E);
  FillRow(25, "status", 0x70);
  screen.cursor.visible = false;
  const std::string first = renderer.Render(screen);
  EXPECT_EQ(first.rfind("\x1B[?25l\x1B[0m\x1B[1;24r\x1B[H\x1B[2J", 0), 0u);
  EXPECT_NE(first.find("\x1B[0;93;44m"), std::string::npos);  // yellow on blue
  EXPECT_NE(first.find("\x1B[0;30;47m"), std::string::npos);  // black on light grey
  screen.scrolls.clear();
  EXPECT_EQ(renderer.Render(screen), "");
}

// With the region kept and the cursor left on the row just painted, a move is the scroll, a
// carriage return or one cursor move, and the row's text: no DECSTBM, no SGR.
// The first line that scrolls in is the same as the one it follows: the row the scroll vacated
// must be painted even so.
TEST_F(TerminalRendererTest, OneLineMoveIsAScrollAndOneRow) {
  for (int row = 1; row <= 24; ++row) FillRow(row, std::string(80, 'x'), 0x1E);
  FillRow(25, "status", 0x70);
  screen.cursor.visible = false;
  Emulator terminal(25, 80);
  terminal.Feed(renderer.Render(screen));
  screen.scrolls.clear();

  for (const char text : {'x', 'y'}) {
    screen.ScrollUp(1, 1, 80, 24, 1);
    FillRow(24, std::string(80, text), 0x1E);
    const std::string frame = renderer.Render(screen);
    screen.scrolls.clear();
    EXPECT_EQ(frame, "\n\r" + std::string(80, text));
    terminal.Feed(frame);
    ExpectShows(terminal, screen, "after a scroll up");
  }

  const std::size_t expectedUp[] = {6 + 2 + 80, 2 + 1 + 80};  // CUP to row 1 first, then RI and CR
  for (const std::size_t expected : expectedUp) {
    screen.ScrollDown(1, 1, 80, 24, 1);
    FillRow(1, std::string(80, 'w'), 0x1E);
    const std::string frame = renderer.Render(screen);
    screen.scrolls.clear();
    EXPECT_EQ(frame.size(), expected);
    EXPECT_EQ(frame.find("r"), std::string::npos);
    terminal.Feed(frame);
    ExpectShows(terminal, screen, "after a scroll down");
  }
}

// What a stop leaves on the terminal (the screen cleared, the cursor shown in its normal shape)
// is unknown to the renderer: after Invalidate the next frame sends the cells, the cursor's
// visibility, place and shape again, at the page (cursor hidden) and at a prompt (block cursor).
TEST_F(TerminalRendererTest, AfterInvalidateTheCursorIsSentAgainAsTheModelHasIt) {
  struct CursorCase {
    const char* name;
    Cursor cursor;
    int style;  // DECSCUSR's parameter for the shape
  };
  const CursorCase cases[] = {
      {"at the page", {false, 1, 1, CursorShape::Normal}, 0},
      {"at a prompt, inserting", {true, 25, 10, CursorShape::Block}, 2},
      {"at a prompt, overwriting", {true, 25, 12, CursorShape::Underline}, 4},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRenderer fresh{TerminalCaps{.utf8 = true, .truecolor = false}};
    for (int row = 1; row <= 24; ++row) FillRow(row, "line " + std::to_string(row), 0x1E);
    FillRow(25, "DEVICE: PRN", 0x70);
    screen.cursor = c.cursor;
    Emulator terminal(25, 80);
    terminal.Feed(fresh.Render(screen));
    screen.scrolls.clear();

    terminal.Feed("\x1B[0m\x1B[H\x1B[2J\x1B[?25h\x1B[0 q");
    fresh.Invalidate();
    terminal.Feed(fresh.Render(screen));
    ExpectShows(terminal, screen, "after the resume");
    EXPECT_EQ(terminal.CursorVisible(), c.cursor.visible);
    if (c.cursor.visible) {
      EXPECT_EQ(terminal.CursorStyle(), c.style);
      EXPECT_EQ(std::pair(terminal.Row(), terminal.Col()), std::pair(c.cursor.row, c.cursor.col));
    }
  }
}

// Any mix of scrolls, rows written in several colours, windows the terminal cannot scroll, and
// repaints from scratch: the terminal always ends showing the model, cell for cell.
TEST_F(TerminalRendererTest, TheTerminalShowsTheModelAfterAnySequenceOfChanges) {
  std::mt19937 random(13);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const uint8_t attrs[] = {0x1E, 0x70, 0x07, 0x4F, 0xE1, 0x9E};
  Emulator terminal(25, 80);
  for (int step = 0; step < 400; ++step) {
    const int changes = pick(1, 4);
    for (int i = 0; i < changes; ++i) {
      switch (pick(0, 5)) {
        case 0: screen.ScrollUp(1, 1, 80, 24, pick(1, 2)); break;
        case 1: screen.ScrollDown(1, 1, 80, 24, 1); break;
        case 2: screen.ScrollUp(1, pick(1, 10), 80, pick(11, 25), 1); break;
        case 3: screen.ScrollUp(pick(2, 40), 1, 80, 24, 1); break;
        default: {
          const int row = pick(1, 25);
          const uint8_t attr = attrs[pick(0, 5)];
          FillRow(row, std::string(static_cast<std::size_t>(pick(0, 80)), static_cast<char>(pick(0, 255))), attr);
          screen.SetAttrs(pick(1, 10), row, pick(1, 80), attrs[pick(0, 5)]);
        }
      }
    }
    if (pick(0, 50) == 0) renderer.Invalidate();
    screen.cursor.visible = pick(0, 3) == 0;
    screen.cursor.row = pick(1, 25);
    screen.cursor.col = pick(1, 80);
    terminal.Feed(renderer.Render(screen));
    screen.scrolls.clear();
    ExpectShows(terminal, screen, "step " + std::to_string(step));
  }
}

TEST_F(TerminalRendererTest, TerminalWithFewerRowsThanTheScreenShowsTheRowsItHas) {
  screen = ScreenModel(2, 80, false);
  FillRow(1, "page", 0x1E);
  FillRow(2, "status", 0x70);
  renderer.SetTerminalRows(1);
  const std::string frame = renderer.Render(screen);
  EXPECT_NE(frame.find("\x1B[r"), std::string::npos);  // no region kept
  EXPECT_NE(TextOf(frame).find("page"), std::string::npos);
  EXPECT_EQ(TextOf(frame).find("status"), std::string::npos);
}

TEST_F(TerminalRendererTest, OneRowWindowIsRepaintedNotScrolled) {
  screen = ScreenModel(2, 80, false);
  FillRow(1, "first", 0x1E);
  renderer.Render(screen);
  screen.scrolls.clear();
  screen.ScrollUp(1, 1, 80, 1, 1);
  FillRow(1, "second", 0x1E);
  const std::string frame = renderer.Render(screen);
  EXPECT_EQ(frame.find("\x1B[1;1r"), std::string::npos);
  EXPECT_NE(TextOf(frame).find("second"), std::string::npos);
}

TEST_F(TerminalRendererTest, EveryByteValueReachesTheTerminalAsAGlyph) {
  for (int value = 0; value < 256; ++value) {
    const int row = 1 + value / 80, col = 1 + value % 80;
    const char byte = static_cast<char>(value);
    screen.PutText(std::string_view(&byte, 1), row, col, 0x1E);
  }
  for (bool utf8 : {true, false}) {
    TerminalRenderer fresh{TerminalCaps{.utf8 = utf8, .truecolor = false}};
    const std::string text = TextOf(fresh.Render(screen));
    for (char c : text) {
      const auto b = static_cast<uint8_t>(c);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "raw control byte " << int(b) << (utf8 ? " (UTF-8)" : " (ASCII)");
      if (!utf8) {
        EXPECT_LT(b, 0x80) << "non-ASCII byte in the ASCII stand-ins";
      }
    }
    if (utf8) {
      EXPECT_NE(text.find(std::string(GlyphUtf8(0x1B))), std::string::npos);
    }
  }
}

// The cells of a UTF-8 text as the viewer makes them: a wide character in two.
std::vector<Cell> CellsOf(std::string_view text, uint8_t attr) {
  std::vector<Cell> cells;
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = NextCharacter(text, at);
    const auto uncertain = static_cast<uint8_t>(character.uncertain ? Cell::Uncertain : 0);
    const std::string_view shown = text.substr(at, character.length);
    cells.emplace_back(shown, attr, static_cast<uint8_t>(uncertain | (character.width == 2 ? Cell::Wide : 0)));
    if (character.width == 2) cells.emplace_back("", attr, Cell::WideContinued);
    at += character.length;
  }
  return cells;
}

// Rows of wide characters, emoji and marks written over one another at random places, and the
// window scrolled: the terminal shows the model; where the terminal takes the width of an emoji or
// a symbol otherwise, only that character and the cell after it may differ, and the rest of the
// row stays in place. Flags and emoji sequences that begin alike tell the long ones apart.
TEST_F(TerminalRendererTest, WideCharactersAndThoseOfUncertainWidthLeaveTheRestOfTheRowInPlace) {
  const std::vector<std::string> pieces = {
      "a", "中", "文", "e\xCC\x81", "\xF0\x9F\x98\x80", "\xE2\x9C\x93", "Ж", " ",
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",                                  // the flag of France
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xAE",                                  // of Finland
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",                      // a man and a woman
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA6"};                     // a man and a boy
  std::mt19937 random(5);
  for (const bool disagrees : {false, true}) {
    SCOPED_TRACE(disagrees ? "a terminal that disagrees" : "a terminal that agrees");
    ScreenModel model(25, 80, false);
    TerminalRenderer fresh{TerminalCaps{.utf8 = true, .truecolor = false}};
    Emulator terminal(25, 80, disagrees);
    for (int step = 0; step < 300; ++step) {
      const int row = 1 + static_cast<int>(random() % 25);
      std::string text;
      while (TextColumns(text) < 70) text += pieces[random() % pieces.size()];
      std::vector<Cell> cells = CellsOf(text, 0x1E);
      const int col = 1 + static_cast<int>(random() % 8);
      cells.resize(static_cast<std::size_t>(80 - col + 1), BlankCell(0x1E));
      if (cells.back().flags & Cell::Wide) cells.back() = BlankCell(0x1E);
      model.PutCells(cells, row, col);
      if (col > 1 && (model.At(row, col - 1).flags & Cell::Wide)) model.At(row, col - 1) = BlankCell(0x1E);
      // A highlight elsewhere, which may take half of a wide character.
      if (random() % 2 == 0) {
        model.SetAttrs(1 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 25),
                       1 + static_cast<int>(random() % 80), static_cast<uint8_t>(0x61 + random() % 2));
      }
      if (random() % 4 == 0) {
        if (random() % 2 == 0) model.ScrollUp(1, 1, 80, 24, 1);
        else model.ScrollDown(1, 1, 80, 24, 1);
      }
      terminal.Feed(fresh.Render(model));
      model.scrolls.clear();
      // Where the terminal disagrees: the character itself; the cell after a narrow one, which the
      // terminal draws over; and the second column of a wide one, which it leaves blank.
      ExpectShows(terminal, model, "step " + std::to_string(step), [&](int r, int c, const Emulator::Shown& shown) {
        if (!disagrees) return false;
        const auto uncertain = [&](int at) { return at >= 1 && (model.At(r, at).flags & Cell::Uncertain) != 0; };
        const bool wideBefore = c > 1 && (model.At(r, c - 1).flags & Cell::Wide) != 0;
        return uncertain(c) || (uncertain(c - 1) && !wideBefore) || (uncertain(c - 1) && shown.glyph == " ");
      });
    }
  }
}

// A long character that a scroll brings to a row is known there as itself: the flag of Finland
// scrolled onto the row where France's stood is painted over by France's in the same frame.
TEST_F(TerminalRendererTest, ALongCharacterScrolledIntoARowIsKnownThereAsItself) {
  const std::string france = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", finland = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xAE";
  Emulator terminal(25, 80);
  screen.PutCells(CellsOf(france, 0x07), 1, 1);
  screen.PutCells(CellsOf(finland, 0x07), 2, 1);
  terminal.Feed(renderer.Render(screen));
  screen.ScrollUp(1, 1, 80, 24, 1);
  screen.PutCells(CellsOf(france, 0x07), 1, 1);
  terminal.Feed(renderer.Render(screen));
  ExpectShows(terminal, screen, "France's flag back on row 1");
}

// A terminal whose locale is not UTF-8 gets one ASCII form a column: a character's code page 437
// glyph's stand-in, else its letter without marks where that is ASCII, else "?".
TEST_F(TerminalRendererTest, WithoutUtf8EachCharacterIsItsAsciiFormInEachOfItsColumns) {
  screen.PutCells(CellsOf("\xC3\xA9\xE4\xB8\xAD\xD0\x96z\xE2\x9C\x93\xE1\xBA\xBF|", 0x1E), 1, 1);  // é中Жz✓ế|
  TerminalRenderer ascii{TerminalCaps{.utf8 = false, .truecolor = false}};
  EXPECT_NE(TextOf(ascii.Render(screen)).find("e???z?e|"), std::string::npos);
}

TEST(SgrForAttr, ColoursInPcOrderIntensityBlinkAndTheDefault) {
  struct Case {
    uint8_t attr;
    bool monochrome, truecolor;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, false, false, "\x1B[0m"},
      {0x1E, false, false, "\x1B[0;93;44m"},
      {0x70, false, false, "\x1B[0;30;47m"},
      {0x4F, false, false, "\x1B[0;97;41m"},
      {0x16, false, false, "\x1B[0;33;44m"},  // brown is ANSI yellow
      {0x9E, false, false, "\x1B[0;93;44;5m"},
      {0x16, false, true, "\x1B[0;38;2;170;85;0;48;2;0;0;170m"},
      {0x70, true, false, "\x1B[0;7m"},
      {0x0F, true, false, "\x1B[0;1m"},
      {0x01, true, false, "\x1B[0;4m"},
      {0x1E, true, false, "\x1B[0;1m"},  // mapped: light on blue is bright
      {0x8F, true, false, "\x1B[0;1;5m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SgrForAttr(c.attr, c.monochrome, c.truecolor), c.sgr) << std::hex << int(c.attr);
  }
}

}  // namespace
}  // namespace selfdoc
