#include "document/document.hpp"

#include <algorithm>
#include <utility>

#include "base/find_text.hpp"
#include "base/limits.hpp"

namespace selfdoc {

Document::Document(const DocHeader& header, MemoryBlock data)
    : BodyAttr(header.BodyAttr),
      BarAttr(header.BarAttr),
      LineCount(header.LineCount),
      DataSize(header.DataSize),
      DocData(std::move(data)),
      LineTable(static_cast<std::size_t>(LineCount) + 2, nullptr) {
  BuildLineIndex(1);
}

const uint8_t* Document::Line(int line) {
  BuildLineIndex(line);
  return LineTable[static_cast<std::size_t>(line)];
}

std::size_t Document::LineOffset(int line) { return static_cast<std::size_t>(Line(line) - DocData.get()); }

int Document::LineHolding(std::size_t offset, int first) {
  while (indexedLines_ < LastEntry() && nextLineStart_ <= offset) IndexNextLine();
  const uint8_t* place = DocData.get() + offset;
  const auto table = LineTable.begin();
  return static_cast<int>(std::upper_bound(table + first, table + indexedLines_ + 1, place) - table) - 1;
}

void Document::BuildLineIndex(int lastLine) {
  lastLine = std::min(lastLine, LastEntry());
  while (indexedLines_ < lastLine) IndexNextLine();
}

// A line ends at its NUL, or after LineScanLimit bytes without one; lines the data runs out
// before are empty: they point at the NUL behind the data.
void Document::IndexNextLine() {
  const uint8_t* data = DocData.get();
  const std::size_t position = nextLineStart_;
  LineTable[static_cast<std::size_t>(++indexedLines_)] = data + position;
  const std::size_t size = static_cast<std::size_t>(DataSize);
  const std::size_t window = std::min(static_cast<std::size_t>(limits::LineScanLimit), size - position);
  const std::size_t nul = FindByte(data + position, window, 0);
  nextLineStart_ += nul != NotFound ? nul + 1 : window;
}

}  // namespace selfdoc
