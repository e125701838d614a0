// The console of a real run on Windows, through the console's own cell API on every console
// (Windows 7 to 11, Windows Terminal, wine): the viewer draws on a screen buffer of its own
// (CreateConsoleScreenBuffer), its alternate screen, with WriteConsoleOutputW of the rows that
// changed, and places the cursor with SetConsoleCursorPosition and SetConsoleCursorInfo; that
// buffer gets the VGA palette where the console takes one. Keys come from the console's key
// events, a new size of the window from its size events, Ctrl-Break is recorded, and the user's
// own screen buffer, its colours and the input modes come back on every way out.
#pragma once

#include "windows/windows_api.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.hpp"
#include "base/keys.hpp"
#include "windows/console_cells.hpp"
#include "windows/console_input.hpp"

namespace selfdoc {

class WindowsConsole {
 public:
  WindowsConsole() = default;
  ~WindowsConsole();
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Why the console cannot be taken over: there is no console at all to show the document on, or
  // one that cannot be used, as the message says.
  struct Refusal {
    bool noScreen = false;
    std::string message;  // where there is a console
  };
  // Takes over the console and learns the size of its window; the refusal when it cannot.
  std::optional<Refusal> Open();

  // A blank screen model of the window's size (within the screen's limits) and kind.
  ScreenModel NewScreen() const { return ScreenModel(screen_.rows, screen_.cols, monochrome_); }

  // A key, a character typed as text or a new size of the window, when one has arrived; empty
  // otherwise. A Ctrl-Break (CTRL_BREAK_EVENT, or a CTRL_C_EVENT sent from outside) gives
  // keys::Break.
  std::optional<KeyEvent> PollKey();
  // Blocks until console input or a Ctrl-Break arrives.
  void WaitForInput();
  // Brings the viewer's screen buffer up to date with `screen` and shows it.
  void Present(const ScreenModel& screen);
  // Rings the bell with the next present, once for each call; nothing waits for it.
  void Bell() { ++bellsPending_; }
  // Console text: through the console itself (`direct`) or the standard output. It goes on the
  // user's own screen buffer: the viewer's screen is left first.
  void WriteConsole(std::string_view text, bool direct);
  // Writes bytes on the standard output as they are (the run-time error report).
  void WriteStandardOutput(std::string_view bytes);
  void FlushKeyboard();
  // Waits until `done` (a print's write) is set. Meanwhile the keys typed are read: an Esc among
  // them, or a Ctrl-Break, stops the print (false); the other keys, and the break, stay for the
  // key loop.
  bool WaitForWrite(HANDLE done);
  // Printing on the console: the glyphs (UTF-8) go on the user's own screen buffer, which is shown
  // for them, so that they stay there; the next present shows the viewer's page again.
  void WriteOnUserScreen(std::string_view glyphs);
  // Puts back what the run changed (the user's screen buffer shown, its colours, the input modes);
  // once, at the end of the run, before any run-time error report.
  void Restore();

 private:
  void ReadEvents();
  void FollowWindowSize();
  void EnterViewerScreen();
  void LeaveViewerScreen();
  [[noreturn]] void EndWithoutConsole();

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE user_ = INVALID_HANDLE_VALUE;    // the screen buffer the run found
  HANDLE viewer_ = INVALID_HANDLE_VALUE;  // the viewer's own
  ScreenSize screen_;                     // the screen's size, as last given to the viewer
  bool monochrome_ = false;
  ConsolePresenter presenter_{0};
  ConsoleEvents events_{ScreenSize{}};
  int bellsPending_ = 0;          // bells rung since the last present
  bool consoleLineOpen_ = false;  // console text on the user's screen ends without a line end
  bool restored_ = false;
};

}  // namespace selfdoc
