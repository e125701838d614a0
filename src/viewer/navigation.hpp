// The commands that move the view over the document. Each does nothing at all, silently, when
// it cannot move.
#pragma once

namespace selfdoc {

void LineDown();
void LineUp();
void PageDown();
void PageUp();
void GoHome();
void GoEnd();
void ColumnLeft();
void ColumnRight();

}  // namespace selfdoc
