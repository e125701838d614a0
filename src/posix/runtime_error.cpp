/*
 * Reports a failed operation by its code offset, which stays the same wherever the program loads.
 */
#include "posix/runtime_error.hpp"

#include <cstdint>

extern "C" char __executable_start;  // the program's load base (GNU linkers)

namespace selfdoc {

// Inlined, this would read its caller's return address, one frame too far out.
__attribute__((noinline)) void RaiseRuntimeError(int code) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const auto base = reinterpret_cast<uintptr_t>(&__executable_start);
  EndWithRuntimeError({code, static_cast<uint32_t>(address - base)});
}

}  // namespace selfdoc
