// The names the print command opens: how much of a typed name counts, and the printer's name.
#pragma once

#include <cstddef>
#include <string_view>

namespace selfdoc {

// The characters of a device or file name that are used; the rest of a longer name is dropped.
constexpr std::size_t MaxDeviceNameLength = 79;

// True for "PRN" in any case: the printer.
bool IsPrinterName(std::string_view name);

}  // namespace selfdoc
