// The document behind the program image, as loaded: its header fields, its data and the index of
// its lines. The data never changes; the index is built as far as the lines asked for, in the one
// linear pass over the data, so that nothing past them is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_io.hpp"
#include "base/doc_format.hpp"

namespace selfdoc {

class Document {
 public:
  Document() = default;
  // The document of `header` on `data`: its DataSize bytes and a NUL behind them. Its index holds
  // line 1.
  Document(const DocHeader& header, MemoryBlock data);

  uint8_t BodyAttr = 0;  // as the header gives them; the viewer maps them for its screen
  uint8_t BarAttr = 0;
  int LineCount = 0;
  int32_t DataSize = 0;
  MemoryBlock DocData;  // DataSize bytes, and a NUL behind them

  // The NUL-terminated text of line `line`, 1 to LineCount, the index built up to it first.
  const uint8_t* Line(int line);
  // The offset of line `line` in DocData, the index built up to it first.
  std::size_t LineOffset(int line);
  // The line of `first` or after it that holds byte `offset` of DocData: the last one that begins
  // at or before it, the index built as far as `offset`.
  int LineHolding(std::size_t offset, int first);
  // Extends LineTable through line `lastLine` (at most the greater of 1 and LineCount).
  void BuildLineIndex(int lastLine);
  // How many lines the index holds so far: 1 once loaded, at most the greater of 1 and LineCount.
  int IndexedLines() const { return indexedLines_; }

 private:
  // Writes the entry of the line after the last one indexed.
  void IndexNextLine();
  int LastEntry() const { return LineCount > 1 ? LineCount : 1; }

  std::vector<const uint8_t*> LineTable;  // entries 1 to LineCount, then null; entry 0 unused
  int indexedLines_ = 0;                  // entries 1 to this are written
  std::size_t nextLineStart_ = 0;         // where the line after them begins in DocData
};

}  // namespace selfdoc
