#include "base/device_name.hpp"

#include <algorithm>

namespace selfdoc {

bool IsPrinterName(std::string_view name) {
  constexpr std::string_view printer = "PRN";
  return std::equal(name.begin(), name.end(), printer.begin(), printer.end(),
                    [](char typed, char letter) { return (typed & ~0x20) == letter; });
}

}  // namespace selfdoc
