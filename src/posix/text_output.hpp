// Output to a named device or file, for printing: "PRN" (any case) is the print spooler, the empty
// name the standard output, every other name a path, created or truncated.
#pragma once

#include <functional>
#include <string_view>

#include "text/byte_io.hpp"
#include "text/owned.hpp"

namespace selfdoc {

// Where printing runs: the standard output for the empty name, and how output that reaches a
// terminal is shown (as glyphs, after which the screen is drawn again).
struct OutputContext {
  int standardOutput = 1;
  bool standardOutputIsScreen = false;      // the standard output is the terminal
  bool utf8 = true;                         // glyphs as UTF-8, otherwise ASCII stand-ins
  // Called before the first glyphs go to a terminal: the viewer leaves its own screen, so that
  // the text lands on the normal one and stays there, in the scrollback too.
  std::function<void()> beforeScreenOutput;
  std::function<void()> screenWrittenOver;  // called after glyphs were written on a terminal
};

// Opens `name` for output; null when it cannot be opened (no such directory, no right, the spooler
// not there, a FIFO without a reader). The name is never handed to a shell. Any terminal gets the
// bytes as glyphs, never raw. A failed write or close raises the run-time
// error: the system's error number, 101 when a disk file takes fewer bytes than written, 150 plus
// the device's error for a device fault.
Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context);

}  // namespace selfdoc
