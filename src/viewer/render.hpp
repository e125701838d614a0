// Drawing the document window and the status line into the session's screen model.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/session.hpp"

namespace selfdoc {

// The key help on the status row, in code page 437: the labels of the command table, the four
// arrows first.
extern const std::string_view StatusText;

// Swaps the foreground and background colours; intensity and blink stay where they are.
uint8_t ReverseAttr(uint8_t attr);

// Draws document line `line` (from FirstCol, in BodyAttr) on screen row `row` across the full
// width, and marks the current match on it in MatchAttr.
void DrawLine(Session& session, int line, int row);
// Draws every document row from TopLine.
void DrawPage(Session& session);
// Draws the centred status line on the last row in BarAttr.
void DrawStatusLine(Session& session);

}  // namespace selfdoc
