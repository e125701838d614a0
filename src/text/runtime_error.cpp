#include "text/runtime_error.hpp"

#include <cstdio>

namespace selfdoc {

std::string RuntimeErrorReport(const RuntimeError& error) {
  char report[40];
  const int length = std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n",
                                   error.code & 0xFF, static_cast<unsigned>(error.location >> 16),
                                   static_cast<unsigned>(error.location & 0xFFFF));
  return length > 0 ? std::string(report, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace selfdoc
