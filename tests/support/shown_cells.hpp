// A terminal's screen cell by cell, as tmux's capture-pane -e gives it: each cell's glyph and the
// PC attribute byte that its SGR colours stand for, so that the screens of two programs that draw
// in different ways (the Linux viewer's escape sequences, wine's picture of a Windows console) can
// be compared cell for cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::testing {

struct ShownCell {
  std::string glyph;  // UTF-8
  // Foreground (bits 0-2, 3 intensity) and background (bits 4-6) in PC order, bit 7 blink: 16
  // colours and bright ones as the PC's, 24-bit colours by the VGA palette, the terminal's own
  // colours as light grey on black, bold as intensity, reverse applied.
  uint8_t attr = 0x07;
  bool underline = false;
  bool operator==(const ShownCell&) const = default;
};
using ShownRow = std::vector<ShownCell>;

// The cells of the rows of `capture-pane -p -e -N` (TmuxSession::Capture(true)); the SGR state runs
// on from row to row, as tmux writes it.
std::vector<ShownRow> CellsOfCapture(const std::vector<std::string>& rows);

// The row's text, then its attributes as runs ("0x1E*12 0x69*6 ..."), for messages.
std::string DescribeRow(const ShownRow& row);

}  // namespace selfdoc::testing
