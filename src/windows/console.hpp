// The console of a real run on Windows: CONIN$ and CONOUT$, virtual-terminal processing and the
// UTF-8 output code page, so that a screen model is shown through the same diff renderer and
// glyphs as on a terminal; keys from the console's key events; Ctrl-Break recorded; and the
// console's modes and code page put back on every way out.
//
// Sequences sent besides the renderer's (terminal/renderer.hpp):
//   BEL                       the bell
//   ESC [ ? 1049 h / l        the alternate screen buffer, from the first page to the exit, so that
//                             the console's own text and scrollback come back afterwards
//   ESC [ 0 m                 SGR, colours back to the console's own
//   ESC 7  ESC [ r  ESC 8     DECSC, DECSTBM reset, DECRC: no scroll region, the cursor kept
//   ESC [ row ; 1 H  CR LF    CUP below a page left on the screen, so that what follows starts under it
//   ESC [ ? 25 h  ESC [ 0 SP q   DECTCEM and DECSCUSR: the cursor shown, in the console's own shape
#pragma once

#include "windows/windows_api.hpp"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.hpp"
#include "terminal/renderer.hpp"
#include "text/keys.hpp"

namespace selfdoc {

class WindowsConsole {
 public:
  WindowsConsole() = default;
  ~WindowsConsole();
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Takes over the console and learns the size of its window. On failure returns the message to
  // show (no console, one without virtual-terminal processing, one too small).
  std::optional<std::string> Open();

  // A blank screen model of the window's size (within the screen's limits) and kind.
  ScreenModel NewScreen() const { return ScreenModel(rows_, cols_, monochrome_); }

  // A key, a character typed as text or a new size of the window, when one has arrived; empty
  // otherwise. A Ctrl-Break (CTRL_BREAK_EVENT, or a CTRL_C_EVENT sent from outside) gives
  // keys::Break.
  std::optional<KeyEvent> PollKey();
  // Blocks until console input or a Ctrl-Break arrives.
  void WaitForInput();
  // Brings what the console shows up to date with `screen`.
  void Present(const ScreenModel& screen);
  void Bell();
  // Console text: through the console itself (`direct`) or the standard output. It goes on the
  // console's own screen: the viewer's screen is left first.
  void WriteConsole(std::string_view text, bool direct);
  // Writes bytes on the standard output as they are (the run-time error report).
  void WriteStandardOutput(std::string_view bytes);
  void FlushKeyboard();
  // True when the standard output is the console: what is printed there must not reach it raw.
  bool StandardOutputIsScreen() const;
  // Something other than the presents has written on the console; the next present repaints.
  void ScreenWrittenOver() { renderer_.Invalidate(); }
  // Puts back what the run changed (modes, code page, cursor, colours, the console's own screen);
  // once, at the end of the run, before any run-time error report.
  void Restore();

 private:
  bool EventsWaiting();
  void ReadEvents();
  void FollowWindowSize();
  void EnterViewerScreen();
  void LeaveViewerScreen();
  void WriteToConsole(std::string_view bytes);
  [[noreturn]] void EndWithoutConsole();

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  int rows_ = 0, cols_ = 0;  // the screen's size, as last given to the viewer
  bool monochrome_ = false;
  TerminalRenderer renderer_{TerminalCaps{}};
  std::deque<KeyEvent> pending_;  // events read and not yet asked for
  bool consoleLineOpen_ = false;  // console text on the screen ends without a line end
  bool restored_ = false;
};

}  // namespace selfdoc
