#include "terminal/renderer.hpp"

#include <algorithm>

#include "base/attributes.hpp"
#include "base/shown_text.hpp"

namespace selfdoc {
namespace {

// PC colour order (blue is 1, red 4) to ANSI order (red is 1, blue 4): bits 0 and 2 swap.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string TrueColour(int selector, const Rgb& c) {
  return ";" + std::to_string(selector) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) +
         ";" + std::to_string(c.b);
}

std::string MonochromeStyle(uint8_t mapped) {
  switch (mapped & ~BlinkBit) {
    case mono::Bright: return ";1";
    case mono::Reverse: return ";7";
    case mono::Underline: return ";4";
    default: return "";  // normal, and blank, whose characters are written as spaces
  }
}

constexpr uint8_t DefaultColours = 0x07;  // drawn in the terminal's own colours

bool IsWide(uint8_t flags) { return (flags & Cell::Wide) != 0; }
bool Continues(uint8_t flags) { return (flags & Cell::WideContinued) != 0; }

}  // namespace

std::string SgrForAttr(uint8_t attr, bool monochrome, bool truecolor) {
  if (attr == DefaultColours) return "\x1B[0m";
  std::string sgr = "\x1B[0";
  if (monochrome) {
    sgr += MonochromeStyle(MapAttr(attr, true));
  } else if (truecolor) {
    sgr += TrueColour(38, VgaPalette[attr & 0x0F]) + TrueColour(48, VgaPalette[(attr >> 4) & 0x07]);
  } else {
    const int foreground = (attr & 0x08 ? 90 : 30) + AnsiColour(attr & 0x07);
    sgr += ";" + std::to_string(foreground) + ";" + std::to_string(40 + AnsiColour((attr >> 4) & 0x07));
  }
  if (attr & BlinkBit) sgr += ";5";
  return sgr + "m";
}

// The scroll region is kept for the session at every row but the last, where the status line
// stands, so that a one-line move sends no DECSTBM. The frame paints the rows below the region
// first and ends inside it, with the cursor and the colours the next scroll's row wants.
std::string TerminalRenderer::Render(const ScreenModel& screen) {
  std::string body;
  StartFrame(screen, body);
  for (const ScrollEvent& scroll : screen.scrolls) ApplyScroll(scroll, body);
  const int shownRows = ShownRows();
  const int regionBottom = KeptRegionBottom();
  for (int row = regionBottom + 1; row <= shownRows; ++row) PaintRow(screen, row, body);
  for (int row = 1; row <= std::min(regionBottom, shownRows); ++row) PaintRow(screen, row, body);

  std::string out;
  if (!body.empty() && cursorVisible_ != 0) {
    out = "\x1B[?25l";  // no cursor flickering over the frame as it is drawn
    cursorVisible_ = 0;
  }
  out += body;
  PlaceCursor(screen, out);
  return out;
}

TerminalRenderer::ShownCell TerminalRenderer::Compact(const Cell& cell) {
  ShownCell shown{{}, cell.length, cell.attr, cell.flags, true};
  std::copy_n(cell.text.begin(), std::min<std::size_t>(cell.length, HeadSize), shown.head.begin());
  return shown;
}

bool TerminalRenderer::IsShown(const ScreenModel& screen, int row, int col) const {
  const Cell& cell = screen.At(row, col);
  const ShownCell& shown = shown_[Index(row, col)];
  if (!shown.known || shown.length != cell.length || shown.attr != cell.attr || shown.flags != cell.flags) return false;
  if (cell.length > HeadSize) return longText_[Index(row, col)] == cell.Text();
  return std::equal(shown.head.begin(), shown.head.begin() + cell.length, cell.text.begin());
}

void TerminalRenderer::Record(int row, int col, const Cell& cell) {
  Shown(row, col) = Compact(cell);
  if (cell.length <= HeadSize) return;
  if (longText_.empty()) longText_.resize(shown_.size());
  longText_[Index(row, col)] = cell.Text();
}

// Each cell that changed, on its own; in a row with wide characters (in the model or on the
// terminal), the run from the first change to the last in one go, from the start of the character
// it begins in, so that a character written over half of a wide one leaves no half of it behind. The cell after a
// character whose width terminals disagree on is painted again, where the terminal may have
// drawn over it.
void TerminalRenderer::PaintRow(const ScreenModel& screen, int row, std::string& out) {
  int first = 0, last = 0;
  bool wide = false;
  for (int col = 1; col <= cols_; ++col) {
    wide = wide || IsWide(screen.At(row, col).flags) || IsWide(Shown(row, col).flags);
    if (IsShown(screen, row, col)) continue;
    if (first == 0) first = col;
    last = col;
  }
  if (first == 0) return;
  if (wide) {
    const auto continued = [&](int col) { return Continues(screen.At(row, col).flags) || Continues(Shown(row, col).flags); };
    if (first > 1 && continued(first)) --first;
  }
  bool paintNext = false;
  for (int col = first; col <= cols_ && (col <= last || paintNext); ++col) {
    const Cell& cell = screen.At(row, col);
    if (Continues(cell.flags) && col > first) continue;  // painted with its first half
    if (!wide && !paintNext && IsShown(screen, row, col)) continue;
    paintNext = (cell.flags & Cell::Uncertain) != 0;
    PaintCell(screen, row, col, out);
  }
}

int TerminalRenderer::ShownRows() const { return terminalRows_ > 0 ? std::min(rows_, terminalRows_) : rows_; }

// The bottom of the region kept for the session; the whole screen (rows_) where there is none.
int TerminalRenderer::KeptRegionBottom() const {
  return rows_ >= 3 && ShownRows() == rows_ ? rows_ - 1 : rows_;
}

void TerminalRenderer::StartFrame(const ScreenModel& screen, std::string& out) {
  if (known_ && rows_ == screen.rows && cols_ == screen.cols) return;
  rows_ = screen.rows;
  cols_ = screen.cols;
  out += "\x1B[0m";
  if (KeptRegionBottom() < rows_) {
    SetRegion(1, KeptRegionBottom(), out);
  } else {
    out += "\x1B[r";
    regionTop_ = regionBottom_ = 0;
  }
  out += "\x1B[H\x1B[2J";
  shown_.assign(static_cast<std::size_t>(rows_ * cols_), Compact(BlankCell(DefaultColours)));
  longText_.clear();
  attr_ = DefaultColours;
  cursorRow_ = cursorCol_ = 1;
  known_ = true;
}

void TerminalRenderer::Invalidate() {
  known_ = false;  // the next frame's start sets the colours and the cursor's place
  cursorVisible_ = -1;
  cursorShape_ = -1;
}

void TerminalRenderer::SetRegion(int top, int bottom, std::string& out) {
  out += "\x1B[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorCol_ = 1;  // DECSTBM puts the cursor home
}

void TerminalRenderer::ApplyScroll(const ScrollEvent& scroll, std::string& out) {
  // Only a window of whole rows that the terminal has can be scrolled by it; anything else is
  // repainted.
  if (scroll.x1 != 1 || scroll.x2 != cols_ || scroll.y2 <= scroll.y1 || scroll.y2 > ShownRows()) return;
  if (regionTop_ != scroll.y1 || regionBottom_ != scroll.y2) SetRegion(scroll.y1, scroll.y2, out);
  // LF and RI keep the cursor's column; only its row has to be the region's edge.
  if (scroll.up) {
    if (cursorRow_ != scroll.y2) MoveCursor(scroll.y2, 1, out);
    out += "\n";
  } else {
    if (cursorRow_ != scroll.y1) MoveCursor(scroll.y1, 1, out);
    out += "\x1BM";
  }

  const int step = scroll.up ? 1 : -1;
  const int first = scroll.up ? scroll.y1 : scroll.y2;
  const int last = scroll.up ? scroll.y2 : scroll.y1;
  for (int row = first; row != last; row += step) {
    std::copy_n(&Shown(row + step, 1), cols_, &Shown(row, 1));
    if (!longText_.empty()) {
      const auto from = longText_.begin() + static_cast<std::ptrdiff_t>(Index(row + step, 1));
      std::move(from, from + cols_, longText_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1)));
    }
  }
  // The row the terminal vacated is filled in a colour of its choosing.
  for (int col = 1; col <= cols_; ++col) Shown(last, col).known = false;
}

void TerminalRenderer::PaintCell(const ScreenModel& screen, int row, int col, std::string& out) {
  const Cell& cell = screen.At(row, col);
  const int width = IsWide(cell.flags) && col < cols_ ? 2 : 1;
  MoveCursor(row, col, out);
  SetAttr(screen, cell.attr, out);
  const bool blank = screen.monochrome && (MapAttr(cell.attr, true) & ~BlinkBit) == mono::Blank;
  if (blank || Continues(cell.flags)) {
    out.append(static_cast<std::size_t>(width), ' ');
  } else if (caps_.utf8) {
    // A wide character that a terminal may draw narrow leaves a blank, not what was there.
    if (width == 2 && (cell.flags & Cell::Uncertain)) {
      out += "  ";
      cursorRow_ = cursorCol_ = 0;
      MoveCursor(row, col, out);
    }
    out += cell.Text();
  } else {
    out.append(static_cast<std::size_t>(width), AsciiForm(cell.Text()));
  }
  Record(row, col, cell);
  if (width == 2) Record(row, col + 1, screen.At(row, col + 1));
  // After the last column the terminal waits to wrap: the row is certain, the column is not. After
  // a character whose width terminals disagree on, neither is: the next cell is placed explicitly.
  const int next = col + width;
  cursorCol_ = next <= cols_ ? next : 0;
  if (cell.flags & Cell::Uncertain) cursorRow_ = cursorCol_ = 0;
}

void TerminalRenderer::MoveCursor(int row, int col, std::string& out) {
  if (row == cursorRow_ && col == cursorCol_) return;
  if (row == cursorRow_ && col == 1) {
    out += '\r';  // also from the wait to wrap after the last column
  } else {
    out += "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }
  cursorRow_ = row;
  cursorCol_ = col;
}

void TerminalRenderer::SetAttr(const ScreenModel& screen, uint8_t attr, std::string& out) {
  if (attr == attr_) return;
  out += SgrForAttr(attr, screen.monochrome, caps_.truecolor);
  attr_ = attr;
}

void TerminalRenderer::PlaceCursor(const ScreenModel& screen, std::string& out) {
  if (!screen.cursor.visible) {
    if (cursorVisible_ != 0) out += "\x1B[?25l";
    cursorVisible_ = 0;
    return;
  }
  MoveCursor(screen.cursor.row, screen.cursor.col, out);
  const int shape = static_cast<int>(screen.cursor.shape);
  if (shape != cursorShape_) {
    static const char* const shapes[] = {"\x1B[0 q", "\x1B[4 q", "\x1B[2 q"};
    out += shapes[shape];
    cursorShape_ = shape;
  }
  if (cursorVisible_ != 1) out += "\x1B[?25h";
  cursorVisible_ = 1;
}

}  // namespace selfdoc
