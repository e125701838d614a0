// The view over the document at the screen's size; its moves are commands (command_table.hpp).
#pragma once

#include "viewer/session.hpp"

namespace selfdoc {

// After the screen has taken a new size: LastTopLine for the new rows, TopLine and FirstCol kept
// where the moves still reach them and clamped where not, and the page and the status line drawn
// at the new size. A TopLine that a search put past LastTopLine stays where it is.
void FollowScreenSize(Session& session);

// The greatest TopLine for a document of `lineCount` lines on `screenRows` rows: the last line on
// the bottom document row, or 1.
int LastTopLineFor(int lineCount, int screenRows);

}  // namespace selfdoc
