#include "windows/console_cells.hpp"

#include <algorithm>

#include "base/attributes.hpp"
#include "base/cp437.hpp"

namespace selfdoc {
namespace {


// The cursor's size in percent of a cell for each shape but Normal, the console's own.
constexpr int UnderlineCursorSize = 25;
constexpr int BlockCursorSize = 100;

// A cell whose content is not known: character 0, which no glyph has.
constexpr ConsoleCell NotKnown{0, 0};

}  // namespace

ConsoleCell ConsoleCellOf(const Cell& cell, bool monochrome) {
  const auto glyph = static_cast<char16_t>(GlyphCodePoint(cell.ch));  // every glyph is in the BMP
  const auto attr = static_cast<uint8_t>(MapAttr(cell.attr, monochrome) & ~BlinkBit);
  if (monochrome && attr == mono::Blank) return ConsoleCell{u' ', mono::Normal};
  if (monochrome && attr == mono::Underline) return ConsoleCell{glyph, mono::Normal | ConsoleUnderscore};
  return ConsoleCell{glyph, attr};
}

ConsoleCursor ConsolePresenter::CursorOf(const Cursor& cursor) const {
  if (!cursor.visible) return ConsoleCursor{.visible = false, .size = normalCursorSize_};
  const int size = cursor.shape == CursorShape::Block       ? BlockCursorSize
                   : cursor.shape == CursorShape::Underline ? UnderlineCursorSize
                                                            : normalCursorSize_;
  return ConsoleCursor{.visible = true, .size = size, .row = cursor.row, .col = cursor.col};
}

ConsoleFrame ConsolePresenter::Frame(const ScreenModel& screen) {
  if (!known_ || rows_ != screen.rows || cols_ != screen.cols) {
    rows_ = screen.rows;
    cols_ = screen.cols;
    shown_.clear();  // no row is known
    cursor_.reset();
    known_ = true;
  }
  const auto cols = static_cast<std::size_t>(cols_);
  if (shown_.empty()) shown_.assign(static_cast<std::size_t>(rows_) * cols, NotKnown);

  ConsoleFrame frame{.cols = cols_};
  const int rowsPerWrite = std::max(MaxCellsPerWrite / std::max(cols_, 1), 1);
  std::vector<ConsoleCell> row(cols);
  for (int r = 1; r <= rows_; ++r) {
    for (std::size_t c = 0; c < cols; ++c) row[c] = ConsoleCellOf(screen.cells[(r - 1) * cols + c], screen.monochrome);
    auto shownRow = shown_.begin() + static_cast<std::ptrdiff_t>((r - 1) * cols);
    if (std::equal(row.begin(), row.end(), shownRow)) continue;
    std::copy(row.begin(), row.end(), shownRow);
    // A changed row joins the run that ends on the row above, while the run has room.
    const bool joins = !frame.rows.empty() && frame.rows.back().top + frame.rows.back().count == r &&
                       frame.rows.back().count < rowsPerWrite;
    if (!joins) frame.rows.push_back(ConsoleRows{.top = r});
    frame.rows.back().count++;
    frame.rows.back().cells.insert(frame.rows.back().cells.end(), row.begin(), row.end());
  }

  const ConsoleCursor cursor = CursorOf(screen.cursor);
  if (cursor_ != cursor) frame.cursor = cursor;
  cursor_ = cursor;
  return frame;
}

void ConsolePresenter::Invalidate() { known_ = false; }

}  // namespace selfdoc
