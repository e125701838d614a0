#include "windows/console_cells.hpp"

#include <algorithm>

#include "base/attributes.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

// The cursor's size in percent of a cell for each shape but Normal, the console's own.
constexpr int UnderlineCursorSize = 25;
constexpr int BlockCursorSize = 100;

// A cell whose content is not known: character 0, which no glyph has.
constexpr ConsoleCell NotKnown{0, 0};

// The one UTF-16 unit a console cell holds for a character: its first code point (the marks that
// join it are left out), or U+FFFD for one beyond the Basic Multilingual Plane.
char16_t ConsoleCharacter(const Cell& cell) {
  const Utf8Char decoded = DecodeUtf8(cell.Text());
  if (decoded.status != Utf8Char::Status::Valid || decoded.codePoint > 0xFFFF) return u'\uFFFD';
  return static_cast<char16_t>(decoded.codePoint);
}

}  // namespace

ConsoleCell ConsoleCellOf(const Cell& cell, bool monochrome) {
  const char16_t glyph = ConsoleCharacter(cell);
  const auto attr = static_cast<uint8_t>(MapAttr(cell.attr, monochrome) & ~BlinkBit);
  if (monochrome && attr == mono::Blank) return ConsoleCell{u' ', mono::Normal};
  if (monochrome && attr == mono::Underline) return ConsoleCell{glyph, mono::Normal | ConsoleUnderscore};
  return ConsoleCell{glyph, attr};
}

void ConsoleRowOf(const ScreenModel& screen, int row, std::vector<ConsoleCell>& cells) {
  for (int col = 1; col <= screen.cols; ++col) {
    const Cell& cell = screen.At(row, col);
    const bool continued = (cell.flags & Cell::WideContinued) != 0 && col > 1;
    const Cell& character = continued ? screen.At(row, col - 1) : cell;
    ConsoleCell shown = ConsoleCellOf(continued ? Cell(character.Text(), cell.attr, character.flags) : cell, screen.monochrome);
    // A wide character of the plane is its two halves; one beyond it, U+FFFD in each of its columns.
    if ((character.flags & Cell::Wide) != 0 && shown.character != u'\uFFFD') {
      shown.attributes = static_cast<uint16_t>(shown.attributes | (continued ? ConsoleTrailingHalf : ConsoleLeadingHalf));
    }
    cells[static_cast<std::size_t>(col - 1)] = shown;
  }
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
    ConsoleRowOf(screen, r, row);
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
