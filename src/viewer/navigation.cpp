#include "viewer/navigation.hpp"

#include "app/state.hpp"
#include "platform/screen.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

int32_t PageLength() { return static_cast<uint16_t>(ScreenRows() - 1); }
int32_t BottomRow() { return ScreenRows() - 1; }
// FirstCol stays below this, so that no line character past 254 comes into view.
int32_t ColumnBound() { return static_cast<uint16_t>(255 - ScreenCols()); }

}  // namespace

void LineDown() {
  if (State.TopLine >= State.LastTopLine) return;
  ScrollUp(1, 1, ScreenCols(), BottomRow(), 1);
  ++State.TopLine;
  DrawLine(static_cast<int16_t>(State.TopLine + ScreenRows() - 2), static_cast<int16_t>(BottomRow()));
}

void LineUp() {
  if (State.TopLine <= 1) return;
  --State.TopLine;
  ScrollDown(1, 1, ScreenCols(), BottomRow(), 1);
  DrawLine(static_cast<int16_t>(State.TopLine), 1);
}

void PageDown() {
  if (State.TopLine >= State.LastTopLine) return;
  State.TopLine += PageLength();
  if (State.TopLine > State.LastTopLine) State.TopLine = State.LastTopLine;
  DrawPage();
}

void PageUp() {
  if (State.TopLine <= 1) return;
  State.TopLine -= PageLength();
  if (State.TopLine <= 0) State.TopLine = 1;
  DrawPage();
}

void GoHome() {
  if (State.TopLine <= 1 && State.FirstCol <= 1) return;
  State.TopLine = 1;
  State.FirstCol = 1;
  DrawPage();
}

void GoEnd() {
  if (State.TopLine >= State.LastTopLine) return;
  State.TopLine = State.LastTopLine;
  DrawPage();
}

void ColumnLeft() {
  if (State.FirstCol <= 1) return;
  --State.FirstCol;
  DrawPage();
}

void ColumnRight() {
  if (State.FirstCol >= ColumnBound()) return;
  ++State.FirstCol;
  DrawPage();
}

}  // namespace selfdoc
