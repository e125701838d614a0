#include "viewer/search.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/fold.hpp"
#include "text/limits.hpp"
#include "viewer/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

// Lines are folded into a working copy a piece at a time, so that a line of any length is
// searched in full; each piece begins with the last bytes of the one before, so that a match
// across two pieces is found.
constexpr std::size_t PieceSize = 4096;
constexpr std::size_t MaxPattern = limits::MaxStringLength;

int FindFoldedInLine(std::string_view pattern, const uint8_t* line) {
  std::array<uint8_t, PieceSize + MaxPattern + 1> workingCopy;
  const std::size_t overlap = std::min(pattern.size(), MaxPattern) - 1;
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(line));
  for (std::size_t pieceStart = 0; pieceStart < length;) {
    const std::size_t count = std::min(PieceSize + overlap, length - pieceStart);
    FoldUpperLine(line + pieceStart, workingCopy.data(), count);
    const int found = FindInLine(pattern, workingCopy.data(), count);
    if (found >= 0) return static_cast<int>(pieceStart) + found;
    if (pieceStart + count >= length) break;
    pieceStart += count - overlap;
  }
  return -1;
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
  search.FoundCol = NoMatch;
  while (search.FoundLine < session.document.LineCount && search.FoundCol == NoMatch) {
    ++search.FoundLine;
    const int offset = FindFoldedInLine(search.SearchText, session.document.Line(search.FoundLine));
    // A match beyond MaxFoundCol moves on to the next line; no valid line is that long.
    if (offset >= 0 && offset < limits::MaxFoundCol) search.FoundCol = offset + 1;
  }
  if (search.FoundCol == NoMatch) return;
  session.view.TopLine = std::max(search.FoundLine - session.ScreenRows() / 2, 1);
  DrawPage(session);
}

}  // namespace selfdoc
