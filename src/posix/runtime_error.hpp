// The run-time error of a checked operation that failed, located at its call.
#pragma once

#include "base/runtime_error.hpp"

namespace selfdoc {

// Ends the run with the run-time error `code` (EndWithRuntimeError), located at the call of the
// function that calls this one: the return address from the program's load base, so that
// addr2line can find it.
[[noreturn]] void RaiseRuntimeError(int code);

}  // namespace selfdoc
