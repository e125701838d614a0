#include "platform/runtime_error.hpp"

#include <cstdio>

extern "C" char __executable_start;  // the program's load base (GNU linkers)

namespace selfdoc {

void EndProgram(int code) { throw ProgramEnd{code}; }

__attribute__((noinline)) void RaiseRuntimeError(int code) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const auto base = reinterpret_cast<uintptr_t>(&__executable_start);
  throw RuntimeError{code, static_cast<uint32_t>(address - base)};
}

const char* FormatRuntimeErrorReport(const RuntimeError& error, char (&buffer)[40]) {
  std::snprintf(buffer, sizeof buffer, "Runtime error %03d at %04X:%04X.\r\n", error.code & 0xFF,
                static_cast<unsigned>(error.location >> 16), static_cast<unsigned>(error.location & 0xFFFF));
  return buffer;
}

}  // namespace selfdoc
