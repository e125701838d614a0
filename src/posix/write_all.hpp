// The one write-all loop: every byte to a file descriptor, retrying after signals.
#pragma once

#include <cstddef>

namespace selfdoc {

// Writes all `length` bytes of `bytes` to `fd`. False when the system takes fewer: errno then
// holds the reason (ENOSPC when a write took no byte). Safe to call from a signal handler.
bool WriteAll(int fd, const void* bytes, std::size_t length);

}  // namespace selfdoc
