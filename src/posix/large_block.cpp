#include "posix/large_block.hpp"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>

namespace selfdoc {
namespace {

constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

void ReleaseLargeBlock(uint8_t* block, std::size_t length) {
  ASAN_UNPOISON_MEMORY_REGION(block, length);
  ::munmap(block, length);
}

}  // namespace

// A mapping of its own. From half a huge page on, the block is laid on a huge-page boundary in
// whole huge pages, marked for huge pages where the system has them: filling megabytes then takes a
// few page faults instead of one per 4 KiB page, each of which costs microseconds, for at most one
// huge page more memory. A smaller block stays in ordinary pages.
MemoryBlock AllocateLargeBlock(std::size_t size) {
  const std::size_t unit = size >= HugePageSize / 2 ? HugePageSize : PageSize;
  const std::size_t length = RoundUp(size, unit);
  if (length < size || length > SIZE_MAX - unit) return {};
  void* mapping = ::mmap(nullptr, length + unit - PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return {};
  auto* const start = static_cast<uint8_t*>(mapping);
  auto* const block = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), unit));
  const auto lead = static_cast<std::size_t>(block - start);
  if (lead > 0) ::munmap(start, lead);
  if (unit - PageSize > lead) ::munmap(block + length, unit - PageSize - lead);
  if (unit == HugePageSize) ::madvise(block, length, MADV_HUGEPAGE);  // a hint: the block works without
  // Under AddressSanitizer a read past the block is caught, as it is behind an ordinary allocation.
  ASAN_POISON_MEMORY_REGION(block + size, length - size);
  return MemoryBlock(block, ReleaseLargeBlock, length);
}

}  // namespace selfdoc
