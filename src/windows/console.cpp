#include "windows/console.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>

#include "terminal/terminal_caps.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"
#include "windows/console_keys.hpp"

namespace selfdoc {
namespace {

// What the control handler (which runs on a thread of its own) and the crash handlers need.
struct Shared {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT outputCodePage = 0;
  HANDLE breakEvent = nullptr;  // set with breakPending, wakes the key wait
  std::atomic<bool> breakPending{false};
  std::atomic<bool> viewerScreen{false};  // the alternate screen is on
  // While a page stands on the screen, leaving puts the cursor under it, so that what comes next
  // starts on a line of its own where the console has no alternate screen.
  std::atomic<bool> pageShown{false};
  std::atomic<int> pageRows{0};
  std::atomic<bool> restored{false};

  static constexpr std::string_view EnterScreen = "\x1B[?1049h";
  static constexpr std::string_view LeaveScreen = "\x1B[?1049l";
  static constexpr std::string_view ResetColoursAndRegion = "\x1B[0m\x1B" "7\x1B[r\x1B" "8";
  static constexpr std::string_view ShowCursor = "\x1B[?25h\x1B[0 q";
};
Shared shared;

constexpr UINT Utf8CodePage = 65001;
constexpr DWORD EventsPerRead = 64;

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return;  // nowhere left to show it
    }
    bytes.remove_prefix(written);
  }
}

// Leaves the viewer's screen: colours and scroll region reset, the cursor under a page that still
// stands, then the console's own screen back.
void LeaveViewerScreenModes() {
  WriteAll(shared.output, Shared::ResetColoursAndRegion);
  if (shared.pageShown) {
    // No formatting library: its C run-time's is most of the program's size.
    char belowPage[16] = "\x1B[";
    char* end = std::to_chars(belowPage + 2, belowPage + 8, shared.pageRows.load()).ptr;
    for (const char c : std::string_view(";1H\r\n")) *end++ = c;
    WriteAll(shared.output, std::string_view(belowPage, static_cast<std::size_t>(end - belowPage)));
  }
  if (shared.viewerScreen) WriteAll(shared.output, Shared::LeaveScreen);
  shared.pageShown = false;
  shared.viewerScreen = false;
}

// The console as the run found it: the viewer's screen left, the cursor shown, the modes and the
// code page put back. Once, from whichever way out comes first.
void RestoreConsole() {
  if (shared.restored.exchange(true)) return;
  LeaveViewerScreenModes();
  WriteAll(shared.output, Shared::ShowCursor);
  ::SetConsoleMode(shared.output, shared.outputMode);
  ::SetConsoleMode(shared.input, shared.inputMode);
  ::SetConsoleOutputCP(shared.outputCodePage);
}

// Ctrl-Break, and Ctrl-C as another process may send it (the keyboard's Ctrl-C is an ordinary key
// with processed input off): recorded, and the key wait woken. Other events take their default.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_BREAK_EVENT && event != CTRL_C_EVENT) return FALSE;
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

// Key events, window size events (the console's own editing and mouse stay off; quick edit stays
// as the user has it, so that selecting text works).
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

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

HANDLE OpenConsoleFile(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

}  // namespace

std::optional<std::string> WindowsConsole::Open() {
  input_ = OpenConsoleFile(L"CONIN$");
  output_ = OpenConsoleFile(L"CONOUT$");
  DWORD inputMode = 0, outputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleMode(input_, &inputMode) || !::GetConsoleMode(output_, &outputMode) ||
      !::GetConsoleScreenBufferInfo(output_, &info)) {
    return std::string("there is no console to show the document on");
  }
  const int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int windowCols = info.srWindow.Right - info.srWindow.Left + 1;
  if (windowRows < limits::MinScreenRows) return std::string("the console needs at least 2 rows");
  const DWORD vtMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  if (!::SetConsoleMode(output_, outputMode | vtMode)) {
    return std::string(
        "this console takes no virtual-terminal sequences; run the document in Windows Terminal or in the "
        "console of Windows 10 version 1809 or later");
  }
  const int rows = std::min(windowRows, limits::MaxScreenRows);
  const int cols = std::clamp(windowCols, 1, limits::MaxScreenCols);

  shared.input = input_;
  shared.output = output_;
  shared.inputMode = inputMode;
  shared.outputMode = outputMode;
  shared.outputCodePage = ::GetConsoleOutputCP();
  shared.pageRows = rows;
  shared.breakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleOutputCP(Utf8CodePage);
  // Keys typed ahead while the document loads stay queued.
  ::SetConsoleMode(input_, InputMode(inputMode));
  ::SetConsoleCtrlHandler(OnControl, TRUE);
  ::SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);

  const TerminalCaps caps = DecideTerminalCaps(nullptr, std::getenv("NO_COLOR"), std::getenv("COLORTERM"), true);
  renderer_ = TerminalRenderer(caps);
  rows_ = rows;
  cols_ = cols;
  monochrome_ = caps.monochrome;
  return std::nullopt;
}

WindowsConsole::~WindowsConsole() {
  Restore();
  for (HANDLE handle : {input_, output_}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
}

void WindowsConsole::Restore() {
  if (restored_ || shared.output == INVALID_HANDLE_VALUE) return;
  restored_ = true;
  ::SetConsoleCtrlHandler(OnControl, FALSE);
  RestoreConsole();
}

void WindowsConsole::WriteToConsole(std::string_view bytes) { WriteAll(output_, bytes); }

void WindowsConsole::EnterViewerScreen() {
  if (shared.viewerScreen) return;
  if (consoleLineOpen_) WriteToConsole("\r\n");
  consoleLineOpen_ = false;
  shared.viewerScreen = true;
  WriteToConsole(Shared::EnterScreen);
  renderer_.Invalidate();
}

void WindowsConsole::LeaveViewerScreen() {
  if (!shared.viewerScreen && !shared.pageShown) return;
  LeaveViewerScreenModes();
  renderer_.Invalidate();
}

void WindowsConsole::Present(const ScreenModel& screen) {
  if (!screen.drawn) return;
  EnterViewerScreen();
  WriteToConsole(renderer_.Render(screen));
  shared.pageShown = !std::all_of(screen.cells.begin(), screen.cells.end(),
                                  [&](const Cell& cell) { return cell == Cell{' ', screen.startAttr}; });
}

// The console is gone (closed, or its handle broken): nobody is left to read the document.
void WindowsConsole::EndWithoutConsole() {
  Restore();
  ::ExitProcess(ERROR_BROKEN_PIPE);
}

// The window's size, within the screen's limits; a new one is a Resize event. Whatever it is, the
// console may have moved or wrapped what it showed: the next present paints everything.
void WindowsConsole::FollowWindowSize() {
  renderer_.Invalidate();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
  const int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int windowCols = info.srWindow.Right - info.srWindow.Left + 1;
  // A window shrunk below the least screen shows the rows it has.
  renderer_.SetTerminalRows(windowRows);
  const int rows = std::clamp(windowRows, limits::MinScreenRows, limits::MaxScreenRows);
  const int cols = std::clamp(windowCols, 1, limits::MaxScreenCols);
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  shared.pageRows = rows;
  pending_.push_back(KeyEvent::Resized(rows, cols));
}

bool WindowsConsole::EventsWaiting() {
  DWORD count = 0;
  return ::GetNumberOfConsoleInputEvents(input_, &count) && count > 0;
}

// Reads the events that are there: keys, and the window's new size.
void WindowsConsole::ReadEvents() {
  INPUT_RECORD records[EventsPerRead];
  DWORD count = 0;
  if (!::ReadConsoleInputW(input_, records, EventsPerRead, &count)) EndWithoutConsole();
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) FollowWindowSize();
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
    if (const std::optional<KeyEvent> key = KeyOfEvent(FieldsOf(record))) {
      pending_.insert(pending_.end(), std::max<WORD>(record.wRepeatCount, 1), *key);
    }
  }
}

std::optional<KeyEvent> WindowsConsole::PollKey() {
  for (;;) {
    if (shared.breakPending.exchange(false)) return KeyEvent::Pressed(keys::Break);
    if (!pending_.empty()) {
      KeyEvent event = std::move(pending_.front());
      pending_.pop_front();
      return event;
    }
    if (!EventsWaiting()) return std::nullopt;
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

void WindowsConsole::Bell() { WriteToConsole("\a"); }

void WindowsConsole::WriteStandardOutput(std::string_view bytes) {
  WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);  // nowhere left to report a failure to
}

void WindowsConsole::WriteConsole(std::string_view text, bool direct) {
  LeaveViewerScreen();
  const std::string bytes = GlyphText(text, true);
  WriteAll(direct ? output_ : ::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
  if (!text.empty() && (direct || StandardOutputIsScreen())) consoleLineOpen_ = text.back() != '\n';
}

void WindowsConsole::FlushKeyboard() {
  ::FlushConsoleInputBuffer(input_);
  pending_.clear();
}

bool WindowsConsole::StandardOutputIsScreen() const { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace selfdoc
