#include "posix/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "posix/locale.hpp"
#include "posix/write_all.hpp"
#include "terminal/terminal_caps.hpp"
#include "base/cp437.hpp"
#include "base/limits.hpp"

namespace selfdoc {
namespace {

// What the signal handlers need, kept where they can reach it without locks or allocation.
struct SignalShared {
  int tty = -1;
  int wakeRead = -1, wakeWrite = -1;  // a self-pipe: a handler's byte wakes the key read
  termios saved{};
  termios raw{};
  volatile sig_atomic_t breakPending = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t resized = 0;
  // The viewer's screen modes are on (EnterScreenModes below).
  volatile sig_atomic_t viewerScreen = 0;
  // While a page stands on the screen, leaving puts the cursor under it, so that what comes next
  // (the shell's prompt, a run-time error report) starts on a line of its own where the terminal
  // has no alternate screen.
  volatile sig_atomic_t pageShown = 0;
  volatile sig_atomic_t pageRows = 0;

  // The bytes that put the terminal back. Colours reset, then the scroll region reset with the
  // cursor kept.
  static constexpr std::string_view ResetColoursAndRegion = "\x1B[0m\x1B" "7\x1B[r\x1B" "8";
  // The viewer's screen modes, from the first page to the exit: the alternate screen (DECSET
  // 1049, which saves the normal screen's cursor), alternate scroll (1007: the mouse wheel arrives
  // as Up and Down) and bracketed paste (2004). The mouse is never captured, so selection works.
  static constexpr std::string_view EnterScreenModes = "\x1B[?1049h\x1B[?1007h\x1B[?2004h";
  static constexpr std::string_view LeaveScreenModes = "\x1B[?2004l\x1B[?1007l\x1B[?1049l";
  // The cursor shown in its normal shape.
  static constexpr std::string_view ShowCursor = "\x1B[?25h\x1B[0 q";
};
SignalShared shared;

// The signals whose default action ends the process: each first gives the terminal back. Those the
// viewer handles otherwise (SIGINT as Ctrl-Break, SIGTSTP, SIGPIPE, which is ignored) are not here;
// nor are SIGKILL and SIGSTOP, which cannot be caught.
constexpr int SignalsThatEnd[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
                                  SIGSEGV, SIGUSR2, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                  SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};
// Milliseconds of the monotonic clock, for the wait that tells an Esc from a key's sequence.
int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(shared.wakeWrite, &byte, 1);
}

void WriteBytes(std::string_view bytes) { WriteAll(shared.tty, bytes.data(), bytes.size()); }

// CUP to the first column of the page's last row, then a line end; no formatting library, so
// that a handler may call it.
void WriteBelowPage() {
  char bytes[16] = "\x1B[";
  std::size_t length = 2;
  char digits[4];
  int count = 0;
  for (int rows = shared.pageRows; rows > 0 && count < 4; rows /= 10) {
    digits[count++] = static_cast<char>('0' + rows % 10);
  }
  while (count > 0) bytes[length++] = digits[--count];
  for (const char c : std::string_view(";1H\r\n")) bytes[length++] = c;
  WriteAll(shared.tty, bytes, length);
}

// Leaves the viewer's screen: colours and scroll region reset, the cursor under a page that still
// stands, then the screen modes off (the alternate screen gives back the normal one and its cursor).
void LeaveViewerScreenModes() {
  WriteBytes(SignalShared::ResetColoursAndRegion);
  if (shared.pageShown) WriteBelowPage();
  if (shared.viewerScreen) WriteBytes(SignalShared::LeaveScreenModes);
  shared.pageShown = 0;
  shared.viewerScreen = 0;
}

void RestoreTerminalModes() {
  LeaveViewerScreenModes();
  WriteBytes(SignalShared::ShowCursor);
  ::tcsetattr(shared.tty, TCSANOW, &shared.saved);
}

void OnBreak(int) {
  shared.breakPending = 1;
  Wake();
}

// The actions the signals that end the process had before the viewer's own (the default, or a
// sanitizer's report), taken again once the terminal is back.
struct sigaction previousActions[NSIG];

// A signal that ends the process: put the terminal back, then end as the signal would have. A
// fault (SIGSEGV ...) meets its previous action again when the faulting instruction runs again.
void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  RestoreTerminalModes();
  ::sigaction(signal, &previousActions[signal], nullptr);
  ::raise(signal);
  errno = savedErrno;
}

// SIGTSTP from outside: put the terminal back (the normal screen included) and stop; on SIGCONT
// take it again, and the key read enters the viewer's screen and paints it all again.
void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminalModes();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Running again.
  struct sigaction action{};
  action.sa_handler = OnStop;
  ::sigaction(SIGTSTP, &action, nullptr);
  ::tcsetattr(shared.tty, TCSANOW, &shared.raw);
  shared.resumed = 1;
  shared.resized = 1;  // the window may have changed while the viewer was stopped
  Wake();
  errno = savedErrno;
}

// A signal that the viewer was started with ignored (nohup's SIGHUP) stays ignored.
bool Ignored(const struct sigaction& action) { return action.sa_handler == SIG_IGN; }

// SIGWINCH: the terminal has a new size; the key read lays the screen out again.
void OnResize(int) {
  shared.resized = 1;
  Wake();
}

// The terminal is gone: nobody is left to read the document. The run ends as a hang-up ends it,
// even where SIGHUP came blocked from the program that started it, and with its exit status where
// it came ignored (nohup).
void EndAsHungUp() {
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
  ::raise(SIGHUP);
  RestoreTerminalModes();
  ::_exit(128 + SIGHUP);
}

void InstallSignalHandlers() {
  struct sigaction action{};
  action.sa_handler = OnBreak;
  ::sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnStop;
  ::sigaction(SIGTSTP, &action, nullptr);
  // A reader that goes away is a failed write (EPIPE), reported as the run-time error.
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = OnEndingSignal;
  for (int signal : SignalsThatEnd) {
    ::sigaction(signal, nullptr, &previousActions[signal]);
    if (!Ignored(previousActions[signal])) ::sigaction(signal, &action, nullptr);
  }
}

// SIGPIPE stays ignored: the run-time error report, written after this, may meet a closed pipe.
void RemoveSignalHandlers() {
  for (int signal : {SIGINT, SIGTSTP, SIGWINCH}) ::signal(signal, SIG_DFL);
  for (int signal : SignalsThatEnd) ::sigaction(signal, &previousActions[signal], nullptr);
}

termios RawMode(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

std::optional<PosixTerminal::Refusal> PosixTerminal::Open() {
  const char* term = std::getenv("TERM");
  if (TerminalIsDumb(term)) return Refusal{.noScreen = true};
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) return Refusal{.noScreen = true};
  winsize size{};
  if (::ioctl(tty_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_row = 25;
    size.ws_col = 80;
  }
  if (size.ws_row < limits::MinScreenRows) return Refusal{.message = "the terminal needs at least 2 rows"};
  const int rows = std::min<int>(size.ws_row, limits::MaxScreenRows);
  const int cols = std::clamp<int>(size.ws_col, 1, limits::MaxScreenCols);

  const TerminalCaps caps =
      DecideTerminalCaps(term, std::getenv("NO_COLOR"), std::getenv("COLORTERM"), LocaleIsUtf8());
  utf8_ = caps.utf8;
  renderer_ = TerminalRenderer(caps);
  rows_ = rows;
  cols_ = cols;
  monochrome_ = caps.monochrome;

  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return Refusal{.message = "cannot set up the keyboard"};
  if (::tcgetattr(tty_, &shared.saved) != 0) return Refusal{.message = "cannot set the terminal's modes"};
  shared.tty = tty_;
  shared.wakeRead = wake[0];
  shared.wakeWrite = wake[1];
  shared.raw = RawMode(shared.saved);
  shared.pageRows = rows;
  InstallSignalHandlers();
  // TCSANOW: keys typed ahead while the document loads stay queued.
  ::tcsetattr(tty_, TCSANOW, &shared.raw);
  return std::nullopt;
}

PosixTerminal::~PosixTerminal() {
  Restore();
  if (tty_ >= 0) ::close(tty_);
}

void PosixTerminal::Restore() {
  if (restored_ || shared.tty < 0) return;
  restored_ = true;
  RemoveSignalHandlers();
  RestoreTerminalModes();
}

void RestoreTerminalAfterFault() {
  if (shared.tty >= 0) RestoreTerminalModes();
}

void PosixTerminal::WriteToTerminal(std::string_view bytes) { WriteAll(tty_, bytes.data(), bytes.size()); }

// The first page enters the viewer's screen; console text written on the terminal before it gets
// its line end there, so that the normal screen's cursor comes back on a line of its own.
void PosixTerminal::EnterViewerScreen() {
  if (shared.viewerScreen) return;
  if (consoleLineOpen_) WriteToTerminal("\r\n");
  consoleLineOpen_ = false;
  // Marked before the bytes go out: a signal in between leaves modes that are not on yet, which
  // does no harm, rather than leave them on.
  shared.viewerScreen = 1;
  WriteToTerminal(SignalShared::EnterScreenModes);
  renderer_.Invalidate();
}

void PosixTerminal::LeaveViewerScreen() {
  if (!shared.viewerScreen && !shared.pageShown) return;
  LeaveViewerScreenModes();
  renderer_.Invalidate();
}

void PosixTerminal::Present(const ScreenModel& screen) {
  if (!screen.drawn) return;
  EnterViewerScreen();
  // The bells go out after the frame, in the same write; the terminal sounds them by itself.
  const std::string frame = renderer_.Render(screen) + std::string(static_cast<std::size_t>(std::exchange(bellsPending_, 0)), '\a');
  if (!frame.empty()) {
    // A suspend waits until the frame is out, so that none of it lands on the normal screen.
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &stop, &before);
    WriteToTerminal(frame);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  shared.pageShown = !std::all_of(screen.cells.begin(), screen.cells.end(),
                                  [&](const Cell& cell) { return cell == BlankCell(screen.startAttr); });
}

// Waits for terminal input or a signal; true when new bytes have arrived.
bool PosixTerminal::ReadInput(int timeoutMs) {
  pollfd fds[2] = {{tty_, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) <= 0) return false;
  if (fds[1].revents & POLLIN) HandleSignalWakeUp();
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && ReadTerminal();
}

// Reads the bytes the terminal has (it has some, or has hung up); true when there were any.
bool PosixTerminal::ReadTerminal() {
  uint8_t buffer[4096];
  const ssize_t n = ::read(tty_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    EndAsHungUp();
    return false;
  }
  if (n < 0) return false;
  keys_.Add(std::span(buffer, static_cast<std::size_t>(n)), MonotonicMs());
  return true;
}

void PosixTerminal::HandleSignalWakeUp() {
  char drain[64];
  while (::read(shared.wakeRead, drain, sizeof drain) > 0) {
  }
  // The screen is presented before the next wait.
  if (shared.resumed) {
    shared.resumed = 0;
    renderer_.Invalidate();
  }
}

// Takes the terminal's size after a SIGWINCH; true when the screen model has a new size. Whatever
// the size, the next frame paints everything again.
bool PosixTerminal::FollowTerminalSize() {
  renderer_.Invalidate();
  winsize size{};
  if (::ioctl(tty_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  // A window shrunk below the least screen shows the rows it has.
  renderer_.SetTerminalRows(size.ws_row);
  const int rows = std::clamp<int>(size.ws_row, limits::MinScreenRows, limits::MaxScreenRows);
  const int cols = std::clamp<int>(size.ws_col, 1, limits::MaxScreenCols);
  if (rows == rows_ && cols == cols_) return false;
  rows_ = rows;
  cols_ = cols;
  shared.pageRows = rows;
  return true;
}

std::optional<KeyEvent> PosixTerminal::PollKey() {
  for (;;) {
    if (shared.breakPending) {
      shared.breakPending = 0;
      return KeyEvent::Pressed(keys::Break);
    }
    if (shared.resized) {
      shared.resized = 0;
      if (FollowTerminalSize()) return KeyEvent::Resized(rows_, cols_);
    }
    if (!typedAhead_.empty()) {
      KeyEvent event = std::move(typedAhead_.front());
      typedAhead_.pop_front();
      return event;
    }
    if (auto event = keys_.Next(MonotonicMs())) return event;
    if (!ReadInput(0)) return std::nullopt;
  }
}

void PosixTerminal::WaitForInput() { ReadInput(keys_.WaitMs(MonotonicMs())); }

// A break is left pending, so that the key loop reads it as every other break. The keyboard is
// looked at only while the output has no room, so that keys typed while it takes the print stay
// unread, as they do while a disk file is written.
bool PosixTerminal::WaitForRoom(int fd) {
  for (;;) {
    if (shared.breakPending) return false;
    pollfd fds[3] = {{fd, POLLOUT, 0}, {tty_, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
    if (::poll(fds, 1, 0) > 0) return true;
    if (::poll(fds, 3, keys_.WaitMs(MonotonicMs())) < 0) continue;  // a signal: the flags tell
    if (fds[2].revents & POLLIN) HandleSignalWakeUp();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadTerminal();
    if (TakeTypedAheadUpToEsc()) return false;
    if (fds[0].revents != 0) return true;  // room, or an error that the write then reports
  }
}

// Takes the keys complete so far for the key loop; true at an Esc, which is taken out: it has
// stopped the print and ends nothing else.
bool PosixTerminal::TakeTypedAheadUpToEsc() {
  while (auto event = keys_.Next(MonotonicMs())) {
    if (event->kind == KeyEvent::Kind::Key && event->word == keys::Esc) return true;
    typedAhead_.push_back(std::move(*event));
  }
  return false;
}

void PosixTerminal::WriteStandardOutput(std::string_view bytes) {
  WriteAll(1, bytes.data(), bytes.size());  // nowhere left to report a failure to
}

void PosixTerminal::WriteConsole(std::string_view text, bool direct) {
  LeaveViewerScreen();
  const std::string bytes = GlyphText(text, utf8_);
  WriteAll(direct ? tty_ : 1, bytes.data(), bytes.size());
  if (!text.empty() && (direct || StandardOutputIsScreen())) consoleLineOpen_ = text.back() != '\n';
}

void PosixTerminal::FlushKeyboard() {
  ::tcflush(tty_, TCIFLUSH);
  keys_.Clear();
  typedAhead_.clear();
}

bool PosixTerminal::StandardOutputIsScreen() const { return ::isatty(1) == 1; }

}  // namespace selfdoc
