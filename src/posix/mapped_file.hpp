// A stretch of an open file seen as memory: the document's data mapped straight from the file,
// with no copy. A page the file no longer holds (the file was cut short while it is shown) ends
// the program with the run-time error report, the terminal given back first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_io.hpp"

namespace selfdoc {

// The `count` bytes of `fd` from `offset`, and one NUL behind them, as a read-only block; empty
// when the system cannot map them.
MemoryBlock MapFileBytes(int fd, uint64_t offset, std::size_t count);

}  // namespace selfdoc
