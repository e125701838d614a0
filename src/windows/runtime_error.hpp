// The run-time error of a checked operation that failed, located at its call.
#pragma once

#include <cstdint>

#include "base/runtime_error.hpp"

namespace selfdoc {

// Ends the run with the run-time error `code` (EndWithRuntimeError), located at the call of the
// function that calls this one: the return address from the program's load base, so that
// addr2line can find it.
[[noreturn]] void RaiseRuntimeError(int code);

// The run-time error number of a failed file or device operation with the system's error code:
// the code itself, which for files is the DOS one (2 file not found, 3 path not found, 5 access
// denied ...); 101 for a full disk; 150 plus the DOS device error for a device fault (not ready,
// out of paper, write fault, general failure ...).
int RuntimeErrorNumber(uint32_t systemError);

}  // namespace selfdoc
