// Output to a named device or file, for printing: "PRN" (any case) is the print spooler, the empty
// name the standard output, every other name a path, created or truncated.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "text/byte_io.hpp"

namespace selfdoc {

// The process's standard output as printing to the empty name uses it.
struct StandardOutputTarget {
  int fd = 1;
  bool isScreen = false;  // the terminal itself: bytes go out as glyphs
  bool utf8 = true;       // the glyphs as UTF-8, otherwise ASCII stand-ins
  std::function<void()> screenWrittenOver;  // called after glyphs were written on the screen
};

// Opens `name` for output; null when it cannot be opened (no such directory, no right, the spooler
// not there). The name is never handed to a shell. A failed write or close raises the run-time
// error: the system's error number, 101 when a disk file takes fewer bytes than written, 150 plus
// the device's error for a device fault.
std::unique_ptr<ByteSink> OpenTextOutput(std::string_view name, const StandardOutputTarget& standardOutput);

}  // namespace selfdoc
