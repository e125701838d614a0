/*
 * Raises the two early ends as exceptions and formats the report for a run-time error. The report
 * goes to the current backend's descriptor, so a backend must be installed by then.
 */
#include "platform/runtime_error.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/backend.hpp"

extern "C" char __executable_start;  // the program's load base (GNU linkers)

namespace selfdoc {

void EndProgram(int code) { throw ProgramEnd{code}; }

// Inlined, the function would see its caller's return address instead of its own. Subtracting the
// load base keeps the location the same wherever the program is loaded.
__attribute__((noinline)) void RaiseRuntimeError(int code) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const auto base = reinterpret_cast<uintptr_t>(&__executable_start);
  throw RuntimeError{code, static_cast<uint32_t>(address - base)};
}

void WriteRuntimeErrorReport(const RuntimeError& error) {
  char report[40];
  // Location 0x00012345 prints as 0001:2345. The masks keep the text at 33 characters, within the
  // buffer.
  const int length = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n",
                                   error.code & 0xFF, static_cast<unsigned>(error.location >> 16),
                                   static_cast<unsigned>(error.location & 0xFFFF));
  const int fd = CurrentBackend().StandardOutputFd();
  for (int done = 0; done < length;) {
    const ssize_t n = ::write(fd, report + done, static_cast<std::size_t>(length - done));
    // An interrupted write is retried, and a partial one continues from `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere left to report to
    done += static_cast<int>(n);
  }
}

}  // namespace selfdoc
