#include "windows/console.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "terminal/terminal_caps.hpp"
#include "base/attributes.hpp"
#include "base/cp437.hpp"
#include "base/limits.hpp"
#include "windows/text_output.hpp"
#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

constexpr int ColourCount = 16;
using ColourTable = COLORREF[ColourCount];

// What the control handler (which runs on a thread of its own) and the crash handlers need.
struct Shared {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE user = INVALID_HANDLE_VALUE;    // the screen buffer the run found
  HANDLE viewer = INVALID_HANDLE_VALUE;  // the viewer's own
  DWORD inputMode = 0;
  HANDLE breakEvent = nullptr;  // set with breakPending, wakes the key wait
  std::atomic<bool> breakPending{false};
  std::atomic<bool> viewerShown{false};  // the viewer's buffer is the active one
  std::atomic<int> windowRows{0}, windowCols{0};  // the viewer's buffer, sized to the window
  // The colours the console had: a console may keep one table for all its buffers.
  ColourTable consoleColours{};
  bool consoleColoursKnown = false;
  std::atomic<bool> restored{false};
};
Shared shared;

constexpr DWORD EventsPerRead = 64;
constexpr DWORD DefaultCursorSize = 25;

void WriteWide(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

SHORT Coordinate(int value) { return static_cast<SHORT>(value); }

int WindowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }
int WindowCols(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }

// Gives the buffer exactly the size of a window of rows by cols, with nothing to scroll: first a
// window that both its present size and the new one hold, then the new size, then its window.
// A buffer that has it already is left alone (a change of size is an input event of its own).
void FitBufferToWindow(HANDLE buffer, int rows, int cols) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(buffer, &info)) return;
  const bool fitted = info.dwSize.X == cols && info.dwSize.Y == rows && info.srWindow.Left == 0 &&
                      info.srWindow.Top == 0 && WindowRows(info) == rows && WindowCols(info) == cols;
  if (fitted) return;
  const SMALL_RECT both{0, 0, Coordinate(std::min<int>(cols, info.dwSize.X) - 1),
                        Coordinate(std::min<int>(rows, info.dwSize.Y) - 1)};
  ::SetConsoleWindowInfo(buffer, TRUE, &both);
  ::SetConsoleScreenBufferSize(buffer, COORD{Coordinate(cols), Coordinate(rows)});
  const SMALL_RECT whole{0, 0, Coordinate(cols - 1), Coordinate(rows - 1)};
  ::SetConsoleWindowInfo(buffer, TRUE, &whole);
}

// Gives the viewer's buffer a colour table, where the console takes one. Setting it may leave the
// window a row and a column smaller (some consoles read its window as exclusive): the buffer is
// fitted to the window again.
void SetColours(const ColourTable& colours) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!::GetConsoleScreenBufferInfoEx(shared.viewer, &info)) return;
  std::copy(colours, colours + ColourCount, info.ColorTable);
  ::SetConsoleScreenBufferInfoEx(shared.viewer, &info);
  FitBufferToWindow(shared.viewer, shared.windowRows, shared.windowCols);
}

void SetVgaColours() {
  ColourTable vga;
  for (int i = 0; i < ColourCount; ++i) vga[i] = RGB(VgaPalette[i].r, VgaPalette[i].g, VgaPalette[i].b);
  SetColours(vga);
}

// The user's own screen buffer shown again, with the console's colours.
void ShowUserScreen() {
  if (!shared.viewerShown.exchange(false)) return;
  if (shared.consoleColoursKnown) SetColours(shared.consoleColours);
  ::SetConsoleActiveScreenBuffer(shared.user);
}

// The console as the run found it: its own screen buffer shown, its colours and input modes put
// back. Once, from whichever way out comes first.
void RestoreConsole() {
  if (shared.restored.exchange(true)) return;
  ShowUserScreen();
  ::SetConsoleMode(shared.input, shared.inputMode);
}

// Ctrl-Break, and Ctrl-C as another process may send it (the keyboard's Ctrl-C is an ordinary key
// with processed input off): recorded, and the key wait woken. The console closing, a log-off or a
// shutdown end the process as they would, after the console is given back.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_BREAK_EVENT && event != CTRL_C_EVENT) {
    RestoreConsole();
    return FALSE;
  }
  shared.breakPending = true;
  ::SetEvent(shared.breakEvent);
  return TRUE;
}

// A crash or an abort gives the console back before the process ends.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  RestoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
}
void OnAbort(int) { RestoreConsole(); }

// Key events, window size events (the console's own editing, its virtual-terminal input and the
// mouse stay off; quick edit stays as the user has it, so that selecting text works).
DWORD InputMode(DWORD saved) {
  return ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (saved & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
}

ConsoleKeyEvent FieldsOf(const KEY_EVENT_RECORD& record) {
  return ConsoleKeyEvent{.keyDown = record.bKeyDown != 0,
                         .virtualKey = record.wVirtualKeyCode,
                         .scanCode = record.wVirtualScanCode,
                         .character = static_cast<char16_t>(record.uChar.UnicodeChar),
                         .controlState = record.dwControlKeyState};
}

HANDLE OpenConsoleFile(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

}  // namespace

std::optional<WindowsConsole::Refusal> WindowsConsole::Open() {
  input_ = OpenConsoleFile(L"CONIN$");
  user_ = OpenConsoleFile(L"CONOUT$");
  DWORD inputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleMode(input_, &inputMode) || !::GetConsoleScreenBufferInfo(user_, &info)) {
    return Refusal{.noScreen = true};
  }
  const int windowRows = WindowRows(info);
  const int windowCols = WindowCols(info);
  if (windowRows < limits::MinScreenRows) return Refusal{.message = "the console needs at least 2 rows"};
  viewer_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (viewer_ == INVALID_HANDLE_VALUE) return Refusal{.message = "the console gives no screen buffer for the document"};
  CONSOLE_CURSOR_INFO cursor{DefaultCursorSize, TRUE};
  ::GetConsoleCursorInfo(user_, &cursor);

  shared.input = input_;
  shared.user = user_;
  shared.viewer = viewer_;
  shared.inputMode = inputMode;
  shared.windowRows = windowRows;
  shared.windowCols = windowCols;
  shared.breakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  FitBufferToWindow(viewer_, windowRows, windowCols);
  CONSOLE_SCREEN_BUFFER_INFOEX colours{};
  colours.cbSize = sizeof colours;
  if (::GetConsoleScreenBufferInfoEx(viewer_, &colours)) {
    std::copy(colours.ColorTable, colours.ColorTable + ColourCount, shared.consoleColours);
    shared.consoleColoursKnown = true;
  }
  // Keys typed ahead while the document loads stay queued.
  ::SetConsoleMode(input_, InputMode(inputMode));
  ::SetConsoleCtrlHandler(OnControl, TRUE);
  ::SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);

  screen_ = ScreenSizeOfWindow(windowRows, windowCols);
  monochrome_ = DecideTerminalCaps(nullptr, std::getenv("NO_COLOR"), nullptr, true).monochrome;
  presenter_ = ConsolePresenter(static_cast<int>(cursor.dwSize));
  events_ = ConsoleEvents(screen_);
  return std::nullopt;
}

WindowsConsole::~WindowsConsole() {
  Restore();
  for (HANDLE handle : {input_, user_, viewer_}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
}

void WindowsConsole::Restore() {
  if (restored_ || shared.user == INVALID_HANDLE_VALUE) return;
  restored_ = true;
  ::SetConsoleCtrlHandler(OnControl, FALSE);
  RestoreConsole();
}

// The first page shows the viewer's buffer; console text written before it gets its line end on
// the user's screen, so that what follows the run there starts on a line of its own.
void WindowsConsole::EnterViewerScreen() {
  if (shared.viewerShown) return;
  if (consoleLineOpen_) WriteWide(user_, L"\r\n");
  consoleLineOpen_ = false;
  shared.viewerShown = true;
  ::SetConsoleActiveScreenBuffer(viewer_);
  SetVgaColours();
  presenter_.Invalidate();
}

void WindowsConsole::LeaveViewerScreen() { ShowUserScreen(); }

void WindowsConsole::Present(const ScreenModel& screen) {
  if (!screen.drawn) return;
  EnterViewerScreen();
  const ConsoleFrame frame = presenter_.Frame(screen);
  std::vector<CHAR_INFO> cells;
  for (const ConsoleRows& rows : frame.rows) {
    cells.resize(rows.cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(rows.cells[i].character);
      cells[i].Attributes = rows.cells[i].attributes;
    }
    SMALL_RECT area{0, Coordinate(rows.top - 1), Coordinate(frame.cols - 1), Coordinate(rows.top + rows.count - 2)};
    ::WriteConsoleOutputW(viewer_, cells.data(), COORD{Coordinate(frame.cols), Coordinate(rows.count)}, COORD{0, 0},
                          &area);
  }
  if (frame.cursor) {
    const CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(frame.cursor->size), frame.cursor->visible};
    ::SetConsoleCursorInfo(viewer_, &cursor);
    if (frame.cursor->visible) {
      ::SetConsoleCursorPosition(viewer_, COORD{Coordinate(frame.cursor->col - 1), Coordinate(frame.cursor->row - 1)});
    }
  }
  // The bells go out after the frame; the console sounds them by itself.
  if (bellsPending_ > 0) WriteWide(viewer_, std::wstring(static_cast<std::size_t>(bellsPending_), L'\a'));
  bellsPending_ = 0;
}

// The console is gone (closed, or its handle broken): nobody is left to read the document.
void WindowsConsole::EndWithoutConsole() {
  Restore();
  ::ExitProcess(ERROR_BROKEN_PIPE);
}

// After a size event: the viewer's buffer takes the size of the window of the buffer shown, so
// that nothing in it scrolls, and the screen takes it too. Whatever the size, the console may have
// moved or wrapped what it showed: the next present writes everything.
void WindowsConsole::FollowWindowSize() {
  presenter_.Invalidate();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(shared.viewerShown ? viewer_ : user_, &info)) return;
  shared.windowRows = WindowRows(info);
  shared.windowCols = WindowCols(info);
  FitBufferToWindow(viewer_, shared.windowRows, shared.windowCols);
  events_.AddWindowSize(shared.windowRows, shared.windowCols);
}

// Reads the records that are there: keys, and the window's new size.
void WindowsConsole::ReadEvents() {
  INPUT_RECORD records[EventsPerRead];
  DWORD count = 0;
  if (!::ReadConsoleInputW(input_, records, EventsPerRead, &count)) EndWithoutConsole();
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) FollowWindowSize();
    if (records[i].EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
      events_.AddKey(FieldsOf(record), record.wRepeatCount);
    }
  }
}

std::optional<KeyEvent> WindowsConsole::PollKey() {
  for (;;) {
    if (shared.breakPending.exchange(false)) return KeyEvent::Pressed(keys::Break);
    if (std::optional<KeyEvent> event = events_.Next()) return event;
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return std::nullopt;
    ReadEvents();
  }
}

void WindowsConsole::WaitForInput() {
  const HANDLE waits[] = {shared.breakEvent, input_};
  const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0) {
    ::ResetEvent(shared.breakEvent);
  } else if (woken != WAIT_OBJECT_0 + 1) {
    EndWithoutConsole();
  }
}

void WindowsConsole::WriteStandardOutput(std::string_view bytes) { WriteStandardStream(STD_OUTPUT_HANDLE, bytes); }

void WindowsConsole::WriteConsole(std::string_view text, bool direct) {
  const HANDLE output = direct ? user_ : ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!direct && !IsConsole(output)) {
    WriteStandardStream(STD_OUTPUT_HANDLE, GlyphText(text, true));
    return;
  }
  LeaveViewerScreen();
  WriteWide(output, WideFromUtf8(GlyphText(text, true)));
  if (!text.empty()) consoleLineOpen_ = text.back() != '\n';
}

void WindowsConsole::WriteOnUserScreen(std::string_view glyphs) {
  LeaveViewerScreen();
  WriteWide(user_, WideFromUtf8(glyphs));
}

// A break is left pending, so that the key loop reads it as every other break. The keyboard is
// read only while the write has not ended, so that keys typed while the output takes the print
// stay unread, as they do while a disk file is written.
bool WindowsConsole::WaitForWrite(HANDLE done) {
  for (;;) {
    if (shared.breakPending) return false;
    const HANDLE waits[] = {done, shared.breakEvent, input_};
    const DWORD woken = ::WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) {
      ::ResetEvent(shared.breakEvent);
    } else if (woken == WAIT_OBJECT_0 + 2) {
      ReadEvents();
      if (events_.TakeEsc()) return false;
    } else {
      return true;  // the write's end, or a wait that failed: the write's result tells
    }
  }
}

void WindowsConsole::FlushKeyboard() {
  ::FlushConsoleInputBuffer(input_);
  events_.Clear();
}

}  // namespace selfdoc
