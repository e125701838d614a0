// Output to a named device or file, for printing: "PRN" (any case) is the print spooler, the empty
// name the standard output, every other name a path, created or truncated.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "base/byte_io.hpp"
#include "base/doc_format.hpp"
#include "base/owned.hpp"

namespace selfdoc {

// Where printing runs: the standard output for the empty name, and how output that reaches a
// terminal is shown (as glyphs, after which the screen is drawn again).
struct OutputContext {
  int standardOutput = 1;
  bool standardOutputIsScreen = false;      // the standard output is the terminal
  bool utf8 = true;                         // glyphs as UTF-8, otherwise ASCII stand-ins
  TextEncoding encoding = TextEncoding::Cp437;  // the encoding of the text written
  // Called before the first glyphs go to a terminal: the viewer leaves its own screen, so that
  // the text lands on the normal one and stays there, in the scrollback too.
  std::function<void()> beforeScreenOutput;
  std::function<void()> screenWrittenOver;  // called after glyphs were written on a terminal
  // Waits until `fd` has room for more; false when the user stops the print first (Esc, a break).
  // Without it, writes block until the output takes them.
  std::function<bool(int fd)> waitForRoom;
  // The viewer's own file, which no output may be: a print never writes onto its document.
  std::optional<FileIdentity> programFile;
};

// Opens `name` (UTF-8) for output; null when it cannot be opened (no such directory, no right, the
// spooler not there or its print service unable to take a job, a FIFO without a reader), and when
// it is the viewer's own file, by any name or as the standard output: a file is opened as it is,
// told apart by its identity and only then emptied. The name is never handed to a shell. A print
// the user stops while the output has no room writes nothing more and closes without a report. Any
// terminal gets the text as glyphs, never raw. A failed write or close raises the run-time error:
// the system's error number, 101 when a disk file takes fewer bytes than written, 150 plus the
// device's error for a device fault.
Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context);

// The standard output `fd` for the document's text where there is no screen to show it on: the
// bytes go out as they are given; a reader that goes away (EPIPE) ends the text quietly, with
// nothing more written; any other failure raises the run-time error of the write.
Owned<ByteSink> OpenDocumentTextOutput(int fd);

}  // namespace selfdoc
