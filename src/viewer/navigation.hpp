// The commands that move the view over the document. Each does nothing at all, silently, when
// it cannot move.
#pragma once

#include "viewer/session.hpp"

namespace selfdoc {

void LineDown(Session& session);
void LineUp(Session& session);
void PageDown(Session& session);
void PageUp(Session& session);
void GoHome(Session& session);
void GoEnd(Session& session);
void ColumnLeft(Session& session);
void ColumnRight(Session& session);

// After the screen has taken a new size: LastTopLine for the new rows, TopLine and FirstCol kept
// where the moves still reach them and clamped where not, and the page and the status line drawn
// at the new size. A TopLine that a search put past LastTopLine stays where it is.
void FollowScreenSize(Session& session);

// The greatest TopLine for a document of `lineCount` lines on `screenRows` rows: the last line on
// the bottom document row, or 1.
int LastTopLineFor(int lineCount, int screenRows);

}  // namespace selfdoc
