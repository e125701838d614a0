// What the viewer needs from the world outside its screen model: keys, sound, the console, its own
// file's name and the standard output. The terminal backend serves a real run; the headless backend
// of the tests scripts the keys and records the rest. The viewer's logic never knows which it has.
#pragma once

#include <string>
#include <string_view>

#include "platform/keyboard.hpp"

namespace selfdoc {

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen model, then blocks until a key is available and returns its key word. A
  // Ctrl-Break (SIGINT) gives the key word 0.
  virtual KeyWord ReadKey() = 0;
  // Brings what is shown up to date with the screen model.
  virtual void Present() = 0;

  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  virtual void Pause(int milliseconds) = 0;

  // Writes code page 437 text on the console (CR and LF move the cursor); `direct` is the
  // screen service's own route, otherwise the system's ordinary text output.
  virtual void WriteConsole(std::string_view text, bool direct) = 0;
  // Throws away every key typed and not yet read.
  virtual void FlushKeyboard() = 0;

  // The running program's own file, or "" when the system gives none.
  virtual std::string ProgramPath() = 0;
  // When ProgramPath is "": the name the program was started by, for the message that says its
  // file cannot be found.
  virtual std::string ProgramStartName() { return ""; }
  // The process's standard output, for the print command's empty name and the run-time report.
  virtual int StandardOutputFd() = 0;
  // True when the standard output is the screen itself: what is printed there must not reach the
  // terminal as raw bytes.
  virtual bool StandardOutputIsScreen() = 0;
  // Something other than the screen model has written on the screen; the next present repaints.
  virtual void ScreenWrittenOver() = 0;
  // Puts back what the run changed in the terminal (modes, cursor, colours); called once at the
  // end of the run, before any run-time error report.
  virtual void Restore() = 0;
};

// The backend of this run.
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace selfdoc
