// The large-block allocation: one contiguous block of any size for the document's data, or null
// when the system has none to give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace selfdoc {

// Gives a large block back to the system.
struct LargeBlockRelease {
  std::size_t length = 0;  // of the mapping behind the block
  void operator()(uint8_t* block) const;
};
using LargeBlock = std::unique_ptr<uint8_t[], LargeBlockRelease>;

// A block of `size` bytes (at least 1), or an empty LargeBlock when there is none.
LargeBlock AllocateLargeBlock(std::size_t size);

}  // namespace selfdoc
