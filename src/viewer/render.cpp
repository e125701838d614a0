#include "viewer/render.hpp"

#include <string>

#include "base/strings.hpp"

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
void HighlightMatch(Session& session, int line, int row) {
  const Search& search = session.search;
  if (search.FoundCol == NoMatch || line != search.FoundLine) return;
  const int start = search.FoundCol - session.view.FirstCol + 1;
  const int cols = session.ScreenCols();
  if (start < 1 || start > cols) return;
  int end = start + static_cast<int>(search.SearchText.size());
  if (end > cols) end = cols + 1;
  session.screen.SetAttrs(end - start, row, start, session.view.MatchAttr);
}

}  // namespace

void DrawLine(Session& session, int line, int row) {
  std::string_view text;
  if (line <= session.document.LineCount) {
    text = ZToString(ZCopyRange(session.document.Line(line), session.view.FirstCol - 1, session.ScreenCols()));
  }
  session.screen.PutText(PadRight(text, session.ScreenCols()), row, 1, session.view.BodyAttr);
  HighlightMatch(session, line, row);
}

void DrawPage(Session& session) {
  for (int row = 1; row < session.ScreenRows(); ++row) DrawLine(session, session.view.TopLine + row - 1, row);
}

void DrawStatusLine(Session& session) {
  session.screen.PutText(CenterText(StatusText, session.ScreenCols()), session.ScreenRows(), 1, session.view.BarAttr);
}

}  // namespace selfdoc
