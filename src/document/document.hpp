// The document behind the program image, as loaded: its head's fields, its data and the index of
// its lines. The data never changes. The index holds no entry for every line: it keeps a
// checkpoint every CheckpointLines lines or CheckpointBytes bytes, whichever comes first, as far
// as the lines asked for have taken it in the one linear pass over the data, and finds a line by
// the line rule from the nearest checkpoint before it, or from the line asked for last.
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
  // The document of `head` on `data`: its DataSize bytes and a NUL behind them. Its index holds
  // line 1.
  Document(const DocHead& head, MemoryBlock data);

  uint8_t BodyAttr = 0;  // as the header gives them; the viewer maps them for its screen
  uint8_t BarAttr = 0;
  int LineCount = 0;
  int32_t DataSize = 0;
  TextEncoding Encoding = TextEncoding::Cp437;
  MemoryBlock DocData;  // DataSize bytes, and a NUL behind them

  // The NUL-terminated text of line `line`, 1 to LineCount.
  const uint8_t* Line(int line);
  // The offset of line `line` in DocData.
  std::size_t LineOffset(int line);
  // The line of `first` or after it that holds byte `offset` of DocData: the last one that begins
  // at or before it, the index built as far as `offset`.
  int LineHolding(std::size_t offset, int first);
  // Extends the index through line `lastLine` (at most the greater of 1 and LineCount).
  void BuildLineIndex(int lastLine);
  // How far the index has come: 1 once loaded, at most the greater of 1 and LineCount.
  int IndexedLines() const { return frontier_.line; }

  // Checkpoints are kept this far apart at most, in lines and in bytes.
  static constexpr int CheckpointLines = 4096;
  static constexpr std::size_t CheckpointBytes = std::size_t{256} << 10;

 private:
  // Where a line begins in DocData.
  struct LinePlace {
    int line = 1;
    std::size_t offset = 0;
  };

  // The place of line `line`, from the nearest place known before it; remembered as the last.
  LinePlace PlaceOf(int line);
  // The line after `place`, by the line rule. The lines the data runs out before are empty: they
  // begin at the NUL behind the data.
  LinePlace After(const LinePlace& place) const;
  // `place`, the line after one whose place is known; beyond the frontier it moves the frontier,
  // and is kept as a checkpoint where one is due.
  LinePlace Reach(const LinePlace& place);
  // From `place` on to line `line`, which is at or after it and within LastEntry.
  LinePlace Walk(LinePlace place, int line);
  int LastEntry() const { return LineCount > 1 ? LineCount : 1; }

  std::vector<LinePlace> checkpoints_;  // line 1 first, in order
  LinePlace frontier_;                  // the furthest line whose place is known
  LinePlace last_;                      // the line asked for last
};

}  // namespace selfdoc
