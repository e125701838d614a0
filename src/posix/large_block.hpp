// The large-block allocation: one contiguous block of any size for the document's data, or null
// when the system has none to give.
#pragma once

#include <cstddef>

#include "base/byte_io.hpp"

namespace selfdoc {

// A block of `size` bytes (at least 1), or an empty MemoryBlock when there is none.
MemoryBlock AllocateLargeBlock(std::size_t size);

}  // namespace selfdoc
