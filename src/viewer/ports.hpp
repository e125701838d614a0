// What the viewer's logic needs from outside: keys, a display for its screen model, the console, a
// speaker, outputs to print to, the program's own file and memory for its document, and the end
// of the process.
// Each platform implements these ports (on Linux the terminal and POSIX code, wired in src/app; in
// the tests a headless double from tests/support); the viewer never knows which one it has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.hpp"
#include "base/byte_io.hpp"
#include "base/doc_format.hpp"
#include "base/keys.hpp"
#include "base/owned.hpp"

namespace selfdoc {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // An event that has already arrived, without waiting; empty when none has.
  virtual std::optional<KeyEvent> PollKey() = 0;
  // Waits until input arrives, a signal comes or the rest of a key's sequence is overdue; the
  // next PollKey then takes what there is.
  virtual void WaitForInput() = 0;
  // Throws away every key typed and not yet read.
  virtual void FlushKeyboard() = 0;
};

// Shows the session's screen model; each platform turns the model into output its own way.
class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with `screen`: its cells, its cursor, and the window scrolls
  // it recorded since the last present.
  virtual void Present(const ScreenModel& screen) = 0;
  // Gives the terminal back as the run found it (modes, colours, cursor); once, at the end.
  virtual void Restore() = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // Writes code page 437 text on the console (CR and LF move the cursor): `direct` is the screen
  // service's own route, otherwise the system's ordinary text output.
  virtual void WriteConsole(std::string_view text, bool direct) = 0;
  // Writes bytes on the process's standard output (the run-time error report).
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
};

// The speaker. A tone sounds by itself for its length: nothing waits for it to end.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(int hertz, int milliseconds) = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Opens a named device or file (`name` in UTF-8) for output, created or truncated, for text in
  // `encoding`: "PRN" (any case) is the printer, the empty name the standard output. Null when it
  // cannot be opened, and when it is `programFile` (the file the document was loaded from) by
  // whatever name, which is then left as it was.
  virtual Owned<ByteSink> OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) = 0;
};

class ProgramFiles {
 public:
  virtual ~ProgramFiles() = default;
  // The running program's own file, or "" when it cannot be found.
  virtual std::string ProgramPath() = 0;
  // When ProgramPath is "": the name the program was started by, for the message that says its
  // file cannot be found.
  virtual std::string ProgramStartName() = 0;
  // True when the name is an existing entry that is not a directory.
  virtual bool FileIsPresent(const std::string& name) = 0;
  // Opens an existing file for reading; a failure raises the run-time error. Its Identity is the
  // program's file that a print never writes onto.
  virtual Owned<ByteSource> OpenForReading(const std::string& name) = 0;
  // One contiguous block of memory of any size, or an empty MemoryBlock.
  virtual MemoryBlock AllocateLargeBlock(std::size_t size) = 0;
};

// The end of the process: the run has given the terminal back and written what it had to.
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

struct Ports {
  Keyboard& keyboard;
  Display& display;
  Console& console;
  Speaker& speaker;
  Printer& printer;
  ProgramFiles& files;
  ProgramEnd& end;
};

}  // namespace selfdoc
