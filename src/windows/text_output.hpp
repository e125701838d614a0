// Output to a named device or file, for printing: "PRN" (any case) is the default printer through
// the print spooler, the empty name the standard output, every other name a file or device of the
// system, created or truncated.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/byte_io.hpp"
#include "text/owned.hpp"

namespace selfdoc {

struct OutputContext {
  std::wstring jobName;  // the print job's name in the printer's queue
  // Writes glyphs (UTF-8) on the console: on the user's own screen buffer, where they stay.
  std::function<void(std::string_view glyphs)> writeOnScreen;
};

// Opens `name` (code page 437 text) for output; null when it cannot be opened (no such folder, no
// right, no default printer or one that cannot be opened). Any console (the standard output, or
// "CON") gets the bytes as glyphs, never raw, through `writeOnScreen`. A failed write or close raises the run-time error: the system's error code, 101 for
// a full disk, 150 plus the device's error for a device fault (a printer's write fault is 160).
Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context);

}  // namespace selfdoc
