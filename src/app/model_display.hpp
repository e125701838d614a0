// The Display port over a screen model: drawing changes the model's cells, and presenting and
// giving back are the platform's.
#pragma once

#include <functional>

#include "terminal/screen.hpp"
#include "viewer/ports.hpp"

namespace selfdoc {

// Turns the display port's drawing calls into changes to a screen model held by reference, so
// nothing here reaches the terminal until Present runs the function given at construction. Size,
// start attribute and cursor are read from the model on every call, so a change made to the model
// elsewhere shows at once. The model, and whatever the two functions capture, must outlive this
// object.
class ModelDisplay : public Display {
 public:
  ModelDisplay(ScreenModel& screen, std::function<void()> present, std::function<void()> restore)
      : screen_(screen), present_(std::move(present)), restore_(std::move(restore)) {}

  int Rows() const override { return screen_.rows; }
  int Cols() const override { return screen_.cols; }
  uint8_t StartAttr() const override { return screen_.startAttr; }
  bool Monochrome() const override { return screen_.monochrome; }

  void PutText(std::string_view text, int row, int col, uint8_t attr) override { screen_.PutText(text, row, col, attr); }
  void SetAttrs(int count, int row, int col, uint8_t attr) override { screen_.SetAttrs(count, row, col, attr); }
  void ScrollUp(int x1, int y1, int x2, int y2, int lines) override { screen_.ScrollUp(x1, y1, x2, y2, lines); }
  void ScrollDown(int x1, int y1, int x2, int y2, int lines) override { screen_.ScrollDown(x1, y1, x2, y2, lines); }
  void ClearScreen() override { screen_.Clear(); }

  // The shape is carried over by its number, here and in SetCursor, so CursorShape and
  // CellCursorShape must keep matching values.
  Cursor GetCursor() const override {
    return {screen_.cursorVisible, screen_.cursorRow, screen_.cursorCol, static_cast<CursorShape>(screen_.cursorShape)};
  }
  void SetCursor(const Cursor& cursor) override {
    screen_.cursorVisible = cursor.visible;
    screen_.cursorRow = cursor.row;
    screen_.cursorCol = cursor.col;
    screen_.cursorShape = static_cast<CellCursorShape>(cursor.shape);
  }

  void Present() override { present_(); }
  void Restore() override { restore_(); }

 private:
  ScreenModel& screen_;
  std::function<void()> present_;
  std::function<void()> restore_;
};

}  // namespace selfdoc
