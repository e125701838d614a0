// The document behind the program image, as loaded: its header fields, its data and the index of
// its lines. Made once by LoadDocument and never changed.
#pragma once

#include <cstdint>
#include <vector>

#include "text/byte_io.hpp"

namespace selfdoc {

struct Document {
  uint8_t BodyAttr = 0;  // as the header gives them; the viewer maps them for its screen
  uint8_t BarAttr = 0;
  int LineCount = 0;
  int32_t DataSize = 0;
  MemoryBlock DocData;                          // DataSize bytes, and a NUL behind them
  std::vector<const uint8_t*> LineTable;  // entries 1 to LineCount, then null; entry 0 unused

  // The NUL-terminated text of line `line`, 1 to LineCount.
  const uint8_t* Line(int line) const { return LineTable[static_cast<std::size_t>(line)]; }
};

}  // namespace selfdoc
