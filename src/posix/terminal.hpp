// The controlling terminal of a real run: raw mode, a screen model shown through the diff
// renderer, keys decoded from its bytes, the bell, the console text, and the terminal put back as
// it was on every way out, signals included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/renderer.hpp"
#include "screen/screen.hpp"
#include "text/keys.hpp"

namespace selfdoc {

class PosixTerminal {
 public:
  PosixTerminal() = default;
  ~PosixTerminal();
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Takes over the controlling terminal and learns its size. On failure returns the message to
  // show (no terminal, one that cannot place its cursor, one too small).
  std::optional<std::string> Open();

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
  void Bell();
  // Waits for `milliseconds`, going on after signals.
  static void Pause(int milliseconds);
  // Console text: through the terminal itself (`direct`) or the standard output. It goes on the
  // normal screen: the viewer's screen is left first.
  void WriteConsole(std::string_view text, bool direct);
  // Writes bytes on the standard output as they are (the run-time error report).
  void WriteStandardOutput(std::string_view bytes);
  void FlushKeyboard();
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
  std::optional<KeyEvent> DecodePending(bool moreMayFollow);
  std::optional<KeyEvent> CollectPaste();
  bool ReadInput(int timeoutMs);
  void HandleSignalWakeUp();
  bool FollowTerminalSize();
  void EnterViewerScreen();
  void WriteToTerminal(std::string_view bytes);

  int tty_ = -1;
  int rows_ = 0, cols_ = 0;  // the screen's size, as last given to the viewer
  bool monochrome_ = false;
  TerminalRenderer renderer_{TerminalCaps{}};
  bool utf8_ = true;
  std::vector<uint8_t> pending_;  // bytes read and not yet decoded
  bool sequenceOverdue_ = false;  // the rest of the sequence in pending_ did not come in time
  bool inPaste_ = false;          // between the start and the end of a bracketed paste
  std::vector<uint8_t> pasted_;   // the paste's bytes so far
  bool consoleLineOpen_ = false;  // console text on the terminal ends without a line end
  bool restored_ = false;
};

// Puts the terminal back as Restore does, from a fault's signal handler, for a report that ends
// the program there. Safe to call from a signal handler.
void RestoreTerminalAfterFault();

}  // namespace selfdoc
