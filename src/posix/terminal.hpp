// The controlling terminal of a real run: raw mode, a screen model shown through the diff
// renderer, keys decoded from its bytes, the bell, the console text, and the terminal put back as
// it was on every way out, signals included.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/key_input.hpp"
#include "terminal/renderer.hpp"
#include "screen/screen.hpp"
#include "base/keys.hpp"

namespace selfdoc {

class PosixTerminal {
 public:
  PosixTerminal() = default;
  ~PosixTerminal();
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Why the terminal cannot be taken over: there is no screen at all to show the document on (no
  // controlling terminal, or one that cannot place its cursor), or one that cannot be used, as
  // the message says.
  struct Refusal {
    bool noScreen = false;
    std::string message;  // where there is a screen
  };
  // Takes over the controlling terminal and learns its size; the refusal when it cannot.
  std::optional<Refusal> Open();

  // A blank screen model of the terminal's size (within the screen's limits) and kind.
  ScreenModel NewScreen() const { return ScreenModel(rows_, cols_, monochrome_); }
  bool Utf8() const { return utf8_; }

  // A key, a character typed as text, a paste or a new size of the terminal, when one has
  // arrived; empty otherwise. A Ctrl-Break (SIGINT) gives keys::Break.
  std::optional<KeyEvent> PollKey();
  // Blocks until bytes or a signal arrive, or, with part of a sequence read, until the rest is
  // overdue: the next PollKey then takes the part as it is.
  void WaitForInput();
  // Brings what the terminal shows up to date with `screen`.
  void Present(const ScreenModel& screen);
  // Rings the bell with the next present, once for each call.
  void Bell() { ++bellsPending_; }
  // Console text: through the terminal itself (`direct`) or the standard output. It goes on the
  // normal screen: the viewer's screen is left first.
  void WriteConsole(std::string_view text, bool direct);
  // Writes bytes on the standard output as they are (the run-time error report).
  void WriteStandardOutput(std::string_view bytes);
  void FlushKeyboard();
  // Waits until `fd` (a print's output) has room for more. While it has none the keys typed are
  // read: an Esc among them, or a Ctrl-Break (SIGINT), stops the print (false); the other keys,
  // and the break, stay for the key loop.
  bool WaitForRoom(int fd);
  // True when the standard output is this terminal: what is printed there must not reach it as
  // raw bytes.
  bool StandardOutputIsScreen() const;
  // Leaves the viewer's screen for the normal one, where text written now stays (a document
  // printed to the terminal); the next present enters the viewer's screen again and repaints.
  void LeaveViewerScreen();
  // Something other than the presents has written on the terminal; the next present repaints.
  void ScreenWrittenOver() { renderer_.Invalidate(); }
  // Puts back what the run changed in the terminal (modes, cursor, colours, the normal screen);
  // once, at the end of the run, before any run-time error report.
  void Restore();

 private:
  bool ReadInput(int timeoutMs);
  bool ReadTerminal();
  bool TakeTypedAheadUpToEsc();
  void HandleSignalWakeUp();
  bool FollowTerminalSize();
  void EnterViewerScreen();
  void WriteToTerminal(std::string_view bytes);

  int tty_ = -1;
  int rows_ = 0, cols_ = 0;  // the screen's size, as last given to the viewer
  bool monochrome_ = false;
  TerminalRenderer renderer_{TerminalCaps{}};
  bool utf8_ = true;
  KeyInput keys_;                 // the keys in the bytes read
  std::deque<KeyEvent> typedAhead_;  // keys read while a print waited, for the key loop
  int bellsPending_ = 0;          // bells rung since the last present
  bool consoleLineOpen_ = false;  // console text on the terminal ends without a line end
  bool restored_ = false;
};

// Puts the terminal back as Restore does, from a fault's signal handler, for a report that ends
// the program there. Safe to call from a signal handler.
void RestoreTerminalAfterFault();

}  // namespace selfdoc
