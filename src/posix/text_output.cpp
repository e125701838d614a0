#include "posix/text_output.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "posix/file_identity.hpp"
#include "posix/runtime_error.hpp"
#include "posix/write_all.hpp"
#include "base/device_name.hpp"
#include "base/print_sink.hpp"

extern char** environ;

namespace selfdoc {
namespace {

bool IsCharacterDevice(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

bool IsRegularFile(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// A write that a pipe takes whole once it has room.
constexpr std::size_t PipeWriteBytes = PIPE_BUF;

PrintSink::Kind KindOf(int fd, bool terminal) {
  if (terminal) return PrintSink::Kind::Terminal;
  return IsCharacterDevice(fd) ? PrintSink::Kind::Device : PrintSink::Kind::File;
}

// Every descriptor of the viewer above the standard three is closed in a program it starts,
// whether or not it is marked close-on-exec (one the viewer was started with may not be): those
// that are open are found by asking each one's flags, up to the process's limit.
void CloseOtherDescriptors(posix_spawn_file_actions_t& actions) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const int end = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
  for (int fd = STDERR_FILENO + 1; fd < end; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) posix_spawn_file_actions_addclose(&actions, fd);
  }
}

// Runs `arguments[0]` from PATH, without a shell, with `input` as its standard input and `output`
// as its standard output (-1: /dev/null for either), its standard error thrown away (what it says
// must not land on the screen), no other descriptor of the viewer, no signal blocked and SIGPIPE at
// its default, whatever the viewer does with it. Returns its pid, or -1.
pid_t SpawnWithoutShell(char* const arguments[], int input, int output, char* const environment[]) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  CloseOtherDescriptors(actions);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid;
  const int error = ::posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments, environment);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Waits for the program to end; its wait status.
int WaitForProgram(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The scheduler's answers in the C locale, which is how they are looked for.
constexpr std::string_view SchedulerRuns = "scheduler is running\n";
constexpr std::string_view DefaultDestination = "system default destination: ";
// More than `lpstat -r -d` says: its two lines.
constexpr std::size_t LongestStatus = 4096;

// What `lpstat -r -d` says, in the C locale; "" when it cannot be asked.
std::string PrintServiceStatus() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return "";
  std::vector<std::string> settings;
  for (char** setting = environ; *setting; ++setting) {
    if (!std::string_view(*setting).starts_with("LC_ALL=")) settings.emplace_back(*setting);
  }
  settings.emplace_back("LC_ALL=C");
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  char lpstat[] = "lpstat", scheduler[] = "-r", destination[] = "-d";
  char* const arguments[] = {lpstat, scheduler, destination, nullptr};
  const pid_t pid = SpawnWithoutShell(arguments, -1, ends[1], environment.data());
  ::close(ends[1]);
  std::string status;
  char buffer[512];
  for (ssize_t n; pid > 0 && status.size() < LongestStatus &&
                  ((n = ::read(ends[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));) {
    if (n > 0) status.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  if (pid > 0) WaitForProgram(pid);
  return status;
}

// Whether the print service can take a job now: its scheduler runs and there is a destination to
// print to. Asked before the job starts, since lp reads all its input before it speaks to the
// scheduler.
bool PrintServiceTakesJobs() {
  const std::string status = PrintServiceStatus();
  return status.starts_with(SchedulerRuns) &&
         std::string_view(status).substr(SchedulerRuns.size()).starts_with(DefaultDestination);
}

// SIGPIPE ignored from the start until Restore (or the end), so that a reader that goes away shows
// as EPIPE instead of killing the viewer.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() { Restore(); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  void Restore() {
    if (std::exchange(restored_, true)) return;
    ::sigaction(SIGPIPE, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
  bool restored_ = false;
};

// Printing to a file descriptor; a failed write raises the run-time error. After glyphs went to a
// terminal, the screen is drawn again once the output is closed. Anything but a disk file (a pipe,
// a FIFO, a device) may have no room for long: it is written a piece at a time, each once it has
// room, and while it has none the user may stop the print.
class DescriptorOutput : public PrintSink {
 protected:
  DescriptorOutput(int fd, bool terminal, const OutputContext& context)
      : PrintSink(KindOf(fd, terminal), context.utf8, context.encoding),
        fd_(fd),
        context_(context),
        characterDevice_(IsCharacterDevice(fd)),
        waitsForRoom_(context.waitForRoom && !IsRegularFile(fd)) {}

  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (!waitsForRoom_) {
      if (!WriteAll(fd_, bytes.data(), bytes.size())) RaiseRuntimeError(RuntimeErrorNumber(errno));
      return true;
    }
    while (!bytes.empty()) {
      if (!context_.waitForRoom(fd_)) return false;
      const ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), PipeWriteBytes));
      if (n < 0 && errno != EINTR && errno != EAGAIN) RaiseRuntimeError(RuntimeErrorNumber(errno));
      if (n > 0) bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

  void BeforeTerminalOutput() override {
    if (context_.beforeScreenOutput) context_.beforeScreenOutput();
  }

  // The screen was written over by glyphs: the next present paints it again.
  void AfterScreenOutput() {
    if (IsTerminal() && context_.screenWrittenOver) context_.screenWrittenOver();
  }

  // The run-time error number of a failed write or close with the system's `error`.
  virtual int RuntimeErrorNumber(int error) const {
    if (error == ENOSPC || error == EDQUOT) return errors::DiskFull;
    if (error == EIO && characterDevice_) return errors::GeneralFailure;
    return error;
  }

  // Closes the descriptor; EINTR counts as closed, since Linux releases it in any case. A print
  // the user stopped reports nothing.
  void CloseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR && !Stopped()) RaiseRuntimeError(RuntimeErrorNumber(errno));
  }

  int fd_;

 private:
  const OutputContext context_;
  const bool characterDevice_;
  const bool waitsForRoom_;
};

// A named file or device, created or truncated; closed at the end.
class FileOutput final : public DescriptorOutput {
 public:
  FileOutput(int fd, const OutputContext& context) : DescriptorOutput(fd, ::isatty(fd) == 1, context) {}
  ~FileOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void Close() override {
    PassOnHeld();
    CloseDescriptor();
    AfterScreenOutput();
  }
};

// The process's standard output, which stays open.
class StandardOutput final : public DescriptorOutput {
 public:
  explicit StandardOutput(const OutputContext& context)
      : DescriptorOutput(context.standardOutput, context.standardOutputIsScreen, context) {}

  void Close() override {
    PassOnHeld();
    AfterScreenOutput();
  }
};

// The print spooler: `lp` reading the output from a pipe. SIGPIPE is ignored while it runs, so a
// spooler that goes away gives EPIPE, a device write fault, instead of killing the viewer; a
// spooler that does not end successfully is a device write fault too.
class SpoolerOutput final : public DescriptorOutput {
 public:
  // Starts the spooler; null when it cannot be started or the print service can take no job.
  static Owned<SpoolerOutput> Start(const OutputContext& context) {
    if (!PrintServiceTakesJobs()) return nullptr;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    char lp[] = "lp";
    char* const arguments[] = {lp, nullptr};
    const pid_t pid = SpawnWithoutShell(arguments, ends[0], -1, environ);
    ::close(ends[0]);
    if (pid < 0) {
      ::close(ends[1]);
      return nullptr;
    }
    return Owned<SpoolerOutput>(new SpoolerOutput(ends[1], pid, context));
  }

  ~SpoolerOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0) WaitForSpooler();
  }

  // A print the user stopped is no job: the spooler is ended before it sees the end of its input.
  void Close() override {
    PassOnHeld();
    if (Stopped()) ::kill(pid_, SIGTERM);
    CloseDescriptor();
    const int status = WaitForSpooler();
    sigpipe_.Restore();
    if (Stopped()) return;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) RaiseRuntimeError(errors::WriteFault);
  }

 protected:
  int RuntimeErrorNumber(int error) const override {
    return error == EPIPE ? errors::WriteFault : DescriptorOutput::RuntimeErrorNumber(error);
  }

 private:
  SpoolerOutput(int fd, pid_t pid, const OutputContext& context)
      : DescriptorOutput(fd, false, OutputContext{.waitForRoom = context.waitForRoom}), pid_(pid) {}

  int WaitForSpooler() { return WaitForProgram(std::exchange(pid_, -1)); }

  pid_t pid_;
  SigpipeIgnored sigpipe_;
};

// The standard output as the document's text goes to it where there is no screen: the bytes as
// they are given, held as a file's are. A reader that goes away (`| head`) ends the text quietly.
class DocumentTextOutput final : public DescriptorOutput {
 public:
  explicit DocumentTextOutput(int fd) : DescriptorOutput(fd, false, OutputContext{}) {}

  void Close() override { PassOnHeld(); }

 protected:
  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (WriteAll(fd_, bytes.data(), bytes.size())) return true;
    if (errno == EPIPE) return false;
    RaiseRuntimeError(RuntimeErrorNumber(errno));
  }

 private:
  SigpipeIgnored sigpipe_;
};

// True when `fd` is the viewer's own file.
bool IsProgramFile(int fd, const OutputContext& context) {
  const std::optional<FileIdentity> identity = IdentityOf(fd);
  return identity && identity == context.programFile;
}

// Opens without blocking: a FIFO that nobody reads cannot be opened (ENXIO) instead of waiting
// for a reader for ever. The writes then block as usual, or wait for room (DescriptorOutput). A
// file is emptied only once it is known not to be the viewer's own.
Owned<ByteSink> OpenFile(std::string_view name, const OutputContext& context) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return nullptr;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (IsProgramFile(fd, context) || (IsRegularFile(fd) && ::ftruncate(fd, 0) != 0) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return MakeOwned<FileOutput>(fd, context);
}

}  // namespace

Owned<ByteSink> OpenDocumentTextOutput(int fd) { return MakeOwned<DocumentTextOutput>(fd); }

Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context) {
  if (name.empty()) {
    if (IsProgramFile(context.standardOutput, context)) return nullptr;
    return MakeOwned<StandardOutput>(context);
  }
  if (IsPrinterName(name)) return SpoolerOutput::Start(context);
  return OpenFile(name, context);
}

}  // namespace selfdoc
