#include "search_print/search.hpp"

#include <algorithm>
#include <cstring>

#include "app/state.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"
#include "search_print/prompt.hpp"
#include "text/find_text.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

// Columns above 65,534 do not fit FoundCol; no valid line is that long.
constexpr std::size_t LastColumn = 0xFFFE;

// The offset in DocData of the start of a line.
std::size_t LineOffset(int32_t line) {
  return static_cast<std::size_t>(State.LineTable[static_cast<std::size_t>(line)] - State.DocData.get());
}

// The last of lines `first` to `last` that begins at or before `offset` in DocData.
int32_t LineHolding(std::size_t offset, int32_t first, int32_t last) {
  const uint8_t* place = State.DocData.get() + offset;
  const auto* table = State.LineTable.get();
  return static_cast<int32_t>(std::upper_bound(table + first, table + last + 1, place) - table) - 1;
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
  const auto lastLine = static_cast<int32_t>(State.LineCount);
  if (State.FoundLine >= lastLine) return;
  // The rest of the document is searched in one pass, up to the NUL that ends the last line; a
  // match in a column too far right moves the search on to the next line.
  const uint8_t* lastLineText = State.LineTable[static_cast<std::size_t>(lastLine)];
  const std::size_t end = LineOffset(lastLine) + std::strlen(reinterpret_cast<const char*>(lastLineText));
  for (int32_t line = State.FoundLine + 1; line <= lastLine; ++line) {
    const std::size_t found = FindFolded(State.DocData.get(), end, LineOffset(line), State.SearchText);
    if (found == NotFound) break;
    line = LineHolding(found, line, lastLine);
    const std::size_t column = found - LineOffset(line);
    if (column < LastColumn) {
      State.FoundLine = line;
      State.FoundCol = static_cast<uint16_t>(column + 1);
      break;
    }
  }
  if (State.FoundCol == NoMatch) {
    State.FoundLine = lastLine;
    return;
  }
  State.TopLine = State.FoundLine - ScreenRows() / 2;
  if (State.TopLine <= 0) State.TopLine = 1;
  DrawPage();
}

}  // namespace selfdoc
