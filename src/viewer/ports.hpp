// What the viewer's logic needs from outside: keys, a display of character cells, the console, a
// speaker with a clock, outputs to print to, the program's own file and memory for its document,
// and the end of the process.
// Each platform implements these ports (on Linux the terminal and POSIX code, wired in src/app; in
// the tests a headless double from tests/support); the viewer never knows which one it has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/byte_io.hpp"
#include "text/keys.hpp"
#include "text/owned.hpp"

namespace selfdoc {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until an event is available and returns it. Before it blocks, and only when no
  // complete key is waiting, it presents the display: keys that arrive together are all handled
  // before the screen is shown again.
  virtual KeyEvent ReadKey() = 0;
  // Throws away every key typed and not yet read.
  virtual void FlushKeyboard() = 0;
};

enum class CursorShape : uint8_t { Normal, Underline, Block };

struct Cursor {
  bool visible = true;
  int row = 1, col = 1;
  CursorShape shape = CursorShape::Normal;
};

// A screen of Rows() x Cols() character cells (a code page 437 byte and an attribute byte each),
// rows and columns counted from 1. Drawing changes the cells; Present shows them. The size follows
// the window's, within at least 2 rows and at most 255 by 255; it changes only as the keyboard
// delivers a Resize event.
class Display {
 public:
  virtual ~Display() = default;
  virtual int Rows() const = 0;
  virtual int Cols() const = 0;
  // The attribute of console text, of the cleared screen and of the rows a scroll vacates.
  virtual uint8_t StartAttr() const = 0;
  virtual bool Monochrome() const = 0;

  // Writes the characters of `text` from (row, col) rightwards in `attr`; stops at the row's end.
  virtual void PutText(std::string_view text, int row, int col, uint8_t attr) = 0;
  // Gives `count` cells from (row, col) the attribute `attr`; their characters stay.
  virtual void SetAttrs(int count, int row, int col, uint8_t attr) = 0;
  // Moves rows y1+1..y2 of columns x1..x2 up one row (ScrollDown: y1..y2-1 down one row), `lines`
  // times, and blanks the row left free in StartAttr.
  virtual void ScrollUp(int x1, int y1, int x2, int y2, int lines) = 0;
  virtual void ScrollDown(int x1, int y1, int x2, int y2, int lines) = 0;
  // Blanks every cell in StartAttr and puts the cursor at row 1, column 1.
  virtual void ClearScreen() = 0;
  virtual Cursor GetCursor() const = 0;
  virtual void SetCursor(const Cursor& cursor) = 0;
  // Brings what is shown up to date with the cells.
  virtual void Present() = 0;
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

// The speaker and the clock.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  virtual void Pause(int milliseconds) = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Opens a named device or file for output, created or truncated: "PRN" (any case) is the
  // printer, the empty name the standard output. Null when it cannot be opened.
  virtual Owned<ByteSink> OpenTextOutput(std::string_view name) = 0;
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
  // Opens an existing file for reading; a failure raises the run-time error.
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
