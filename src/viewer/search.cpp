#include "viewer/command_table.hpp"

#include <algorithm>
#include <cstring>

#include "base/find_text.hpp"
#include "base/find_utf8.hpp"
#include "base/fold.hpp"
#include "base/limits.hpp"
#include "viewer/line_cells.hpp"
#include "viewer/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

// The bytes of line `line`'s text: up to its NUL.
std::size_t TextLength(Document& document, int line) {
  return std::strlen(reinterpret_cast<const char*>(document.Line(line)));
}

// Sets FoundLine and FoundCol to the first match after FoundLine, or FoundCol to NoMatch and
// FoundLine to LineCount. The rest of the data is searched in one pass, as folding each line and
// looking for the text in it would find it (FoldUpperLine and FindInLine: FindFolded does both);
// the index is built only as far as a match, and a match past the end of line LineCount (in data
// that holds more than its lines) is none. A match in a column that FoundCol cannot hold moves
// the search on to the next line.
// A UTF-8 document is searched as FindFoldedUtf8 folds it; the match's place and width in columns.
void FindMatchAfterFoundLine(Document& document, Search& search) {
  search.FoundCol = NoMatch;
  const int lastLine = document.LineCount;
  if (search.FoundLine >= lastLine) return;
  const auto size = static_cast<std::size_t>(document.DataSize);
  const bool utf8 = document.Encoding == TextEncoding::Utf8;
  for (int line = search.FoundLine + 1; line <= lastLine; ++line) {
    const std::size_t from = document.LineOffset(line);
    const TextMatch found = utf8 ? FindFoldedUtf8(document.DocData.get(), size, from, search.folded)
                                 : TextMatch{FindFolded(document.DocData.get(), size, from, search.SearchText),
                                             search.SearchText.size()};
    if (found.offset == NotFound) break;
    line = document.LineHolding(found.offset, line);
    const std::size_t offset = found.offset - document.LineOffset(line);
    if (line == lastLine && offset >= TextLength(document, line)) break;
    if (offset < static_cast<std::size_t>(limits::MaxFoundCol)) {
      const uint8_t* text = document.Line(line);
      search.FoundLine = line;
      search.FoundCol = ColumnOfOffset(text, document.Encoding, offset);
      search.FoundWidth = ColumnsOfBytes(text, document.Encoding, offset, found.length);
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
    const bool utf8 = session.document.Encoding == TextEncoding::Utf8;
    session.search.SearchText = utf8 ? text : FoldUpper(text);
    session.search.folded = utf8 ? FoldForSearch(text) : std::u32string();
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
