#include "viewer/search.hpp"

#include <algorithm>
#include <cstring>

#include "text/find_text.hpp"
#include "text/fold.hpp"
#include "text/limits.hpp"
#include "viewer/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

// The offset in DocData of the start of a line.
std::size_t LineOffset(const Document& document, int line) {
  return static_cast<std::size_t>(document.Line(line) - document.DocData.get());
}

// The last of lines `first` to `last` that begins at or before `offset` in DocData.
int LineHolding(const Document& document, std::size_t offset, int first, int last) {
  const uint8_t* place = document.DocData.get() + offset;
  const auto table = document.LineTable.begin();
  return static_cast<int>(std::upper_bound(table + first, table + last + 1, place) - table) - 1;
}

// Sets FoundLine and FoundCol to the first match after FoundLine, or FoundCol to NoMatch and
// FoundLine to LineCount. The rest of the document is searched in one pass, up to the NUL that
// ends the last line, as folding each line and looking for the text in it would find it; a match
// in a column that FoundCol cannot hold moves the search on to the next line.
void FindMatchAfterFoundLine(const Document& document, Search& search) {
  search.FoundCol = NoMatch;
  const int lastLine = document.LineCount;
  if (search.FoundLine >= lastLine) return;
  const std::size_t end =
      LineOffset(document, lastLine) + std::strlen(reinterpret_cast<const char*>(document.Line(lastLine)));
  for (int line = search.FoundLine + 1; line <= lastLine; ++line) {
    const std::size_t found = FindFolded(document.DocData.get(), end, LineOffset(document, line), search.SearchText);
    if (found == NotFound) break;
    line = LineHolding(document, found, line, lastLine);
    const auto column = static_cast<int>(found - LineOffset(document, line));
    if (column < limits::MaxFoundCol) {
      search.FoundLine = line;
      search.FoundCol = column + 1;
      return;
    }
  }
  search.FoundLine = lastLine;
}

}  // namespace

void FindText(Session& session) {
  std::string text = session.search.SearchText;
  const int length = session.ScreenCols() - 6;
  if (PromptBottomLine(session, "FIND: ", text, length, length)) {
    session.search.SearchText = FoldUpper(text);
    session.search.FoundLine = session.view.TopLine - 1;
    session.search.FoundCol = 0;
    FindNext(session);
  }
  DrawStatusLine(session);
}

void FindNext(Session& session) {
  Search& search = session.search;
  if (search.SearchText.empty()) return;
  FindMatchAfterFoundLine(session.document, search);
  if (search.FoundCol == NoMatch) return;
  // The match line at mid-screen, on row ScreenRows div 2 + 1; a one-row window shows it on its
  // only row.
  const int windowRows = session.ScreenRows() - 1;
  const int rowsAbove = std::min(session.ScreenRows() / 2, windowRows - 1);
  session.view.TopLine = std::max(search.FoundLine - rowsAbove, 1);
  DrawPage(session);
}

}  // namespace selfdoc
