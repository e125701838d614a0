#include "viewer/navigation.hpp"

#include <algorithm>

#include "base/limits.hpp"
#include "viewer/command_table.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

int PageLength(const Session& session) { return session.ScreenRows() - 1; }
int BottomRow(const Session& session) { return session.ScreenRows() - 1; }
// FirstCol goes no further than this, so that no line character past the last viewable one comes
// into view.
int ColumnBound(const Session& session) { return limits::LastViewableChar + 1 - session.ScreenCols(); }

}  // namespace

int LastTopLineFor(int lineCount, int screenRows) {
  const int lastTop = lineCount - (screenRows - 1) + 1;
  return lastTop <= 0 ? 1 : lastTop;
}

void LineDown(Session& session) {
  View& view = session.view;
  // A search can leave TopLine beyond LastTopLine, so equality alone would not stop the move.
  if (view.TopLine >= view.LastTopLine) return;
  session.screen.ScrollUp(1, 1, session.ScreenCols(), BottomRow(session), 1);
  ++view.TopLine;
  DrawLine(session, view.TopLine + session.ScreenRows() - 2, BottomRow(session));
}

void LineUp(Session& session) {
  View& view = session.view;
  if (view.TopLine <= 1) return;
  --view.TopLine;
  session.screen.ScrollDown(1, 1, session.ScreenCols(), BottomRow(session), 1);
  DrawLine(session, view.TopLine, 1);
}

void PageDown(Session& session) {
  View& view = session.view;
  if (view.TopLine >= view.LastTopLine) return;
  view.TopLine += PageLength(session);
  if (view.TopLine > view.LastTopLine) view.TopLine = view.LastTopLine;
  DrawPage(session);
}

void PageUp(Session& session) {
  View& view = session.view;
  if (view.TopLine <= 1) return;
  view.TopLine -= PageLength(session);
  if (view.TopLine <= 0) view.TopLine = 1;
  DrawPage(session);
}

void GoHome(Session& session) {
  View& view = session.view;
  if (view.TopLine <= 1 && view.FirstCol <= 1) return;
  view.TopLine = 1;
  view.FirstCol = 1;
  DrawPage(session);
}

void GoEnd(Session& session) {
  View& view = session.view;
  if (view.TopLine >= view.LastTopLine) return;
  view.TopLine = view.LastTopLine;
  DrawPage(session);
}

void ColumnLeft(Session& session) {
  View& view = session.view;
  if (view.FirstCol <= 1) return;
  --view.FirstCol;
  DrawPage(session);
}

void ColumnRight(Session& session) {
  View& view = session.view;
  // On a screen wider than the viewable characters the bound falls below 1, and FirstCol stays at
  // 1.
  if (view.FirstCol >= ColumnBound(session)) return;
  ++view.FirstCol;
  DrawPage(session);
}

void FollowScreenSize(Session& session) {
  View& view = session.view;
  // Taken before LastTopLine changes, as it tells a position the moves reached from one a search
  // set.
  const bool withinMoves = view.TopLine <= view.LastTopLine;
  view.LastTopLine = LastTopLineFor(session.document.LineCount, session.ScreenRows());
  if (withinMoves) view.TopLine = std::min(view.TopLine, view.LastTopLine);
  // std::clamp needs its upper bound no lower than its lower one, hence the inner max.
  view.FirstCol = std::clamp(view.FirstCol, 1, std::max(ColumnBound(session), 1));
  DrawPage(session);
  DrawStatusLine(session);
}

}  // namespace selfdoc
