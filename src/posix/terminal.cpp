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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "posix/locale.hpp"
#include "posix/write_all.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/terminal_caps.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"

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
  char restoreBytes[64] = {};  // put the terminal's modes back: colours, cursor, scroll region
  std::size_t restoreLength = 0;
  // While a page stands on the screen, leaving puts the cursor under it, so that what comes next
  // (the shell's prompt, a run-time error report) starts on a line of its own.
  volatile sig_atomic_t pageShown = 0;
  char belowPage[16] = {};
  std::size_t belowPageLength = 0;
};
SignalShared shared;

// The short wait for the rest of a sequence after an ESC.
constexpr int SequenceWaitMs = 25;
// The signals whose default action ends the process: each first gives the terminal back. Those the
// viewer handles otherwise (SIGINT as Ctrl-Break, SIGTSTP, SIGPIPE, which is ignored) are not here;
// nor are SIGKILL and SIGSTOP, which cannot be caught.
constexpr int SignalsThatEnd[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
                                  SIGSEGV, SIGUSR2, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                  SIGIO,   SIGPWR,  SIGSYS,  SIGSTKFLT};

void Wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(shared.wakeWrite, &byte, 1);
}

void RestoreTerminalModes() {
  WriteAll(shared.tty, shared.restoreBytes, shared.restoreLength);
  if (shared.pageShown) WriteAll(shared.tty, shared.belowPage, shared.belowPageLength);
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

// SIGTSTP from outside: put the terminal back and stop; on SIGCONT take it again and repaint.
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
  Wake();
  errno = savedErrno;
}

// A signal that the viewer was started with ignored (nohup's SIGHUP) stays ignored.
bool Ignored(const struct sigaction& action) { return action.sa_handler == SIG_IGN; }

void InstallSignalHandlers() {
  struct sigaction action{};
  action.sa_handler = OnBreak;
  ::sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnStop;
  ::sigaction(SIGTSTP, &action, nullptr);
  // A reader that goes away is a failed write (EPIPE), reported as the run-time error.
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = OnEndingSignal;
  for (int signal : SignalsThatEnd) {
    ::sigaction(signal, nullptr, &previousActions[signal]);
    if (!Ignored(previousActions[signal])) ::sigaction(signal, &action, nullptr);
  }
}

// SIGPIPE stays ignored: the run-time error report, written after this, may meet a closed pipe.
void RemoveSignalHandlers() {
  for (int signal : {SIGINT, SIGTSTP}) ::signal(signal, SIG_DFL);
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

std::optional<std::string> PosixTerminal::Open() {
  const char* term = std::getenv("TERM");
  if (TerminalIsDumb(term)) {
    return std::string("this terminal (TERM=") + (term ? term : "") +
           ") cannot place its cursor; run the document in a full-screen terminal";
  }
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) return std::string("there is no terminal to show the document on");
  winsize size{};
  if (::ioctl(tty_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_row = 25;
    size.ws_col = 80;
  }
  if (size.ws_row < limits::MinScreenRows) return std::string("the terminal needs at least 2 rows");
  const int rows = std::min<int>(size.ws_row, limits::MaxScreenRows);
  const int cols = std::clamp<int>(size.ws_col, 1, limits::MaxScreenCols);

  const TerminalCaps caps =
      DecideTerminalCaps(term, std::getenv("NO_COLOR"), std::getenv("COLORTERM"), LocaleIsUtf8());
  utf8_ = caps.utf8;
  renderer_ = TerminalRenderer(caps);
  screen_.Reset(rows, cols, caps.monochrome);

  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return std::string("cannot set up the keyboard");
  if (::tcgetattr(tty_, &shared.saved) != 0) return std::string("cannot set the terminal's modes");
  shared.tty = tty_;
  shared.wakeRead = wake[0];
  shared.wakeWrite = wake[1];
  shared.raw = RawMode(shared.saved);
  // Colours reset, cursor shown in its normal shape, scroll region reset with the cursor kept.
  const char restore[] = "\x1B[0m\x1B[?25h\x1B[0 q\x1B" "7\x1B[r\x1B" "8";
  std::memcpy(shared.restoreBytes, restore, sizeof restore - 1);
  shared.restoreLength = sizeof restore - 1;
  shared.belowPageLength = static_cast<std::size_t>(
      std::snprintf(shared.belowPage, sizeof shared.belowPage, "\x1B[%d;1H\r\n", rows));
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

void PosixTerminal::Present() {
  ScreenModel& screen = screen_;
  if (!screen.drawn) return;
  const std::string frame = renderer_.Render(screen);
  screen.scrolls.clear();
  WriteToTerminal(frame);
  shared.pageShown = !std::all_of(screen.cells.begin(), screen.cells.end(),
                                  [&](const Cell& cell) { return cell == Cell{' ', screen.startAttr}; });
}

std::optional<KeyWord> PosixTerminal::DecodePending(bool moreMayFollow) {
  while (!pending_.empty()) {
    const KeyDecode decoded = DecodeKey(pending_, moreMayFollow);
    if (decoded.kind == KeyDecode::Kind::NeedMore) return std::nullopt;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(decoded.used));
    if (decoded.kind == KeyDecode::Kind::Key) return decoded.word;
  }
  return std::nullopt;
}

// Waits for terminal input or a signal; true when there are new bytes in pending_.
bool PosixTerminal::WaitForInput(int timeoutMs) {
  pollfd fds[2] = {{tty_, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) <= 0) return false;
  if (fds[1].revents & POLLIN) HandleSignalWakeUp();
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
  uint8_t buffer[256];
  const ssize_t n = ::read(tty_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: nobody is left to read the document.
    ::raise(SIGHUP);
    return false;
  }
  if (n < 0) return false;
  pending_.insert(pending_.end(), buffer, buffer + n);
  return true;
}

void PosixTerminal::HandleSignalWakeUp() {
  char drain[64];
  while (::read(shared.wakeRead, drain, sizeof drain) > 0) {
  }
  if (shared.resumed) {
    shared.resumed = 0;
    renderer_.Invalidate();
    Present();
  }
}

KeyWord PosixTerminal::ReadKey() {
  Present();
  for (;;) {
    if (shared.breakPending) {
      shared.breakPending = 0;
      return keys::Break;
    }
    if (auto key = DecodePending(true)) return *key;
    if (pending_.empty()) {
      WaitForInput(-1);
    } else if (!WaitForInput(SequenceWaitMs) && !shared.breakPending) {
      // The rest of the sequence did not come: take what there is.
      if (auto key = DecodePending(false)) return *key;
    }
  }
}

void PosixTerminal::Bell() { WriteToTerminal("\a"); }

void PauseMilliseconds(int milliseconds) {
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void PosixTerminal::WriteConsole(std::string_view text, bool direct) {
  const std::string bytes = GlyphText(text, utf8_);
  WriteAll(direct ? tty_ : 1, bytes.data(), bytes.size());
}

void PosixTerminal::FlushKeyboard() {
  ::tcflush(tty_, TCIFLUSH);
  pending_.clear();
}

bool PosixTerminal::StandardOutputIsScreen() const { return ::isatty(1) == 1; }

}  // namespace selfdoc
