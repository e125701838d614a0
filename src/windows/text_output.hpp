// Output to a named device or file, for printing: "PRN" (any case) is the default printer through
// the print spooler, the empty name the standard output, every other name a file or device of the
// system, created or truncated. And the standard streams as they are.
#pragma once

#include "windows/windows_api.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_io.hpp"
#include "base/doc_format.hpp"
#include "base/owned.hpp"

namespace selfdoc {

struct OutputContext {
  std::wstring jobName;  // the print job's name in the printer's queue
  // Writes glyphs (UTF-8) on the console: on the user's own screen buffer, where they stay.
  std::function<void(std::string_view glyphs)> writeOnScreen;
  // Waits until `done`, the event of a write to something other than a disk file, is set; false
  // when the user stops the print first (Esc, a break). Without it, writes wait for their end.
  std::function<bool(HANDLE done)> waitForWrite;
  // The viewer's own file, which no output may be: a print never writes onto its document.
  std::optional<FileIdentity> programFile;
  TextEncoding encoding = TextEncoding::Cp437;  // the encoding of the text written
};

// Opens `name` (UTF-8) for output; null when it cannot be opened (no such folder, no
// right, no default printer or one that cannot be opened), and when it is the viewer's own file,
// by any name or as the standard output: a file is opened as it is, told apart by its identity
// and only then emptied. Any console (the standard output, or
// "CON") gets the bytes as glyphs, never raw, through `writeOnScreen`. A print the user stops
// while a device or pipe takes nothing more writes nothing more and closes without a report. A
// failed write or close raises the run-time error: the system's error code, 101 for a full disk,
// 150 plus the device's error for a device fault (a printer's write fault is 160).
Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context);

// The standard output for the document's text where there is no console to show it on: the bytes
// as they are given; a reader that goes away (a pipe closed) ends the text quietly, with nothing
// more written; any other failure raises the run-time error of the write.
Owned<ByteSink> OpenDocumentTextOutput();

// True for a console, also one opened for writing only ("CON"), where GetConsoleMode fails: only a
// console takes an empty WriteConsoleW.
bool IsConsole(HANDLE handle);

// Writes bytes on the standard output or the standard error (STD_OUTPUT_HANDLE,
// STD_ERROR_HANDLE) as they are, as far as it takes them: nothing is left to report a failure to.
void WriteStandardStream(DWORD stream, std::string_view bytes);

}  // namespace selfdoc
