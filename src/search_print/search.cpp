#include "search_print/search.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/state.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"
#include "search_print/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

// Lines are folded into a working copy a piece at a time, so that a line of any length is
// searched in full; each piece begins with the last bytes of the one before, so that a match
// across two pieces is found.
constexpr std::size_t PieceSize = 4096;

int32_t FindFoldedInLine(std::string_view pattern, const uint8_t* line) {
  std::array<uint8_t, PieceSize + 256> workingCopy;
  const std::size_t overlap = std::min<std::size_t>(pattern.size(), 256) - 1;
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(line));
  for (std::size_t pieceStart = 0; pieceStart < length;) {
    const std::size_t count = std::min(PieceSize + overlap, length - pieceStart);
    FoldUpperLine(line + pieceStart, workingCopy.data(), count);
    const int32_t found = FindInLine(pattern, workingCopy.data(), count);
    if (found >= 0) return static_cast<int32_t>(pieceStart + static_cast<std::size_t>(found));
    if (pieceStart + count >= length) break;
    pieceStart += count - overlap;
  }
  return -1;
}

}  // namespace

void FindText() {
  std::string text = State.SearchText;
  if (PromptBottomLine("FIND: ", text, ScreenCols() - 6, ScreenCols() - 6)) {
    State.SearchText = FoldUpper(text);
    State.FoundLine = State.TopLine - 1;
    State.FoundCol = 0;
    FindNext();
  }
  DrawStatusLine();
}

void FindNext() {
  if (State.SearchText.empty()) return;
  State.FoundCol = NoMatch;
  // Columns above 65,534 do not fit FoundCol; no valid line is that long.
  constexpr int32_t LastColumn = 0xFFFE;
  while (State.FoundLine < static_cast<int32_t>(State.LineCount) && State.FoundCol == NoMatch) {
    ++State.FoundLine;
    const int32_t offset = FindFoldedInLine(State.SearchText, State.LineTable[static_cast<std::size_t>(State.FoundLine)]);
    if (offset >= 0 && offset < LastColumn) State.FoundCol = static_cast<uint16_t>(offset + 1);
  }
  if (State.FoundCol == NoMatch) return;
  State.TopLine = State.FoundLine - ScreenRows() / 2;
  if (State.TopLine <= 0) State.TopLine = 1;
  DrawPage();
}

}  // namespace selfdoc
