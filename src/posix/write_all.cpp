/*
 * Loops over write until nothing remains; a short write only moves the pointer on, so 10 bytes of
 * which 4 go out continue with the last 6.
 */
#include "posix/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace selfdoc {

bool WriteAll(int fd, const void* bytes, std::size_t length) {
  const auto* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t n = ::write(fd, next, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    next += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace selfdoc
