#include "windows/runtime_error.hpp"

#include "windows/windows_api.hpp"

#include <cstdint>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the program's load base (the linker's)

namespace selfdoc {

__attribute__((noinline)) void RaiseRuntimeError(int code) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const auto base = reinterpret_cast<uintptr_t>(&__ImageBase);
  EndWithRuntimeError({code, static_cast<uint32_t>(address - base)});
}

int RuntimeErrorNumber(uint32_t systemError) {
  if (systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL) return errors::DiskFull;
  // ERROR_WRITE_PROTECT ... ERROR_GEN_FAILURE are the DOS device errors 0 to 12, in their order.
  if (systemError >= ERROR_WRITE_PROTECT && systemError <= ERROR_GEN_FAILURE) {
    return errors::DeviceBase + static_cast<int>(systemError - ERROR_WRITE_PROTECT);
  }
  return static_cast<int>(systemError);
}

}  // namespace selfdoc
