#include "viewer/render.hpp"

#include <string>

#include "app/state.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"

namespace selfdoc {

const std::string_view StatusText =
    "\x18  \x19  \x1B  \x1A  PgUp  PgDn  End  Home  F:Find  A:Again  P:Print   ESC to exit";

uint8_t ReverseAttr(uint8_t attr) {
  const auto colours = static_cast<uint8_t>(attr & 0x77);
  return static_cast<uint8_t>((attr & 0x88) | ((colours << 4) & 0x70) | (colours >> 4));
}

namespace {

// The match on a row that shows line FoundLine: from its first shown column to the last column
// at most. A match that begins left of FirstCol or right of the last column is not marked.
void HighlightMatch(int16_t line, int16_t row) {
  if (State.FoundCol == NoMatch || static_cast<int32_t>(line) != State.FoundLine) return;
  const auto start = static_cast<int16_t>(State.FoundCol - State.FirstCol + 1);
  const int cols = ScreenCols();
  if (start < 1 || start > cols) return;
  int end = start + static_cast<int>(State.SearchText.size());
  if (end > cols) end = cols + 1;
  SetAttrs(end - start, row, start, State.MatchAttr);
}

}  // namespace

void DrawLine(int16_t line, int16_t row) {
  std::string_view text;
  if (static_cast<int32_t>(line) <= static_cast<int32_t>(State.LineCount)) {
    text = ZToString(ZCopyRange(State.LineTable[static_cast<std::size_t>(line)],
                                static_cast<uint16_t>(State.FirstCol - 1), ScreenCols()));
  }
  PutText(PadRight(text, static_cast<uint8_t>(ScreenCols())), row, 1, State.BodyAttr);
  HighlightMatch(line, row);
}

void DrawPage() {
  for (int row = 1; row < ScreenRows(); ++row) {
    DrawLine(static_cast<int16_t>(State.TopLine + row - 1), static_cast<int16_t>(row));
  }
}

void DrawStatusLine() {
  PutText(CenterText(StatusText, static_cast<uint8_t>(ScreenCols())), ScreenRows(), 1, State.BarAttr);
}

}  // namespace selfdoc
