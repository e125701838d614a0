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

#include "posix/runtime_error.hpp"
#include "posix/write_all.hpp"
#include "text/cp437.hpp"
#include "text/device_name.hpp"
#include "text/print_sink.hpp"

extern char** environ;

namespace selfdoc {
namespace {

bool IsCharacterDevice(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

PrintSink::Kind KindOf(int fd, bool terminal) {
  if (terminal) return PrintSink::Kind::Terminal;
  return IsCharacterDevice(fd) ? PrintSink::Kind::Device : PrintSink::Kind::File;
}

// Printing to a file descriptor; a failed write raises the run-time error. After glyphs went to a
// terminal, the screen is drawn again once the output is closed.
class DescriptorOutput : public PrintSink {
 protected:
  DescriptorOutput(int fd, bool terminal, const OutputContext& context)
      : PrintSink(KindOf(fd, terminal), context.utf8), fd_(fd), context_(context), characterDevice_(IsCharacterDevice(fd)) {}

  void WriteThrough(std::span<const uint8_t> bytes) override {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) RaiseRuntimeError(RuntimeErrorNumber(errno));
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

  // Closes the descriptor; EINTR counts as closed, since Linux releases it in any case.
  void CloseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseRuntimeError(RuntimeErrorNumber(errno));
  }

  int fd_;

 private:
  const OutputContext context_;
  const bool characterDevice_;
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
  // Starts the spooler; null when it cannot be started.
  static Owned<SpoolerOutput> Start() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    const pid_t pid = SpawnLp(ends[0]);
    ::close(ends[0]);
    if (pid < 0) {
      ::close(ends[1]);
      return nullptr;
    }
    return Owned<SpoolerOutput>(new SpoolerOutput(ends[1], pid));
  }

  ~SpoolerOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0) WaitForSpooler();
    RestoreSigpipe();
  }

  void Close() override {
    PassOnHeld();
    CloseDescriptor();
    const int status = WaitForSpooler();
    RestoreSigpipe();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) RaiseRuntimeError(errors::WriteFault);
  }

 protected:
  int RuntimeErrorNumber(int error) const override {
    return error == EPIPE ? errors::WriteFault : DescriptorOutput::RuntimeErrorNumber(error);
  }

 private:
  SpoolerOutput(int fd, pid_t pid) : DescriptorOutput(fd, false, OutputContext{}), pid_(pid) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &oldSigpipe_);
  }

  // Runs "lp" from PATH with `input` as its standard input, its other output thrown away (its
  // "request id is ..." must not land on the screen), no other descriptor of the viewer and no
  // signal blocked and SIGPIPE at its default, whatever the viewer does with it. Returns its pid,
  // or -1.
  static pid_t SpawnLp(int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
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

    char program[] = "lp";
    char* const arguments[] = {program, nullptr};
    pid_t pid;
    const int error = ::posix_spawnp(&pid, program, &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
  }

  // Every descriptor of the viewer above the standard three is closed in the spooler, whether or
  // not it is marked close-on-exec (one the viewer was started with may not be): those that are
  // open are found by asking each one's flags, up to the process's limit.
  static void CloseOtherDescriptors(posix_spawn_file_actions_t& actions) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int end = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
    for (int fd = STDERR_FILENO + 1; fd < end; ++fd) {
      if (::fcntl(fd, F_GETFD) >= 0) posix_spawn_file_actions_addclose(&actions, fd);
    }
  }

  int WaitForSpooler() {
    const pid_t pid = pid_;
    pid_ = -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  void RestoreSigpipe() {
    if (sigpipeRestored_) return;
    sigpipeRestored_ = true;
    ::sigaction(SIGPIPE, &oldSigpipe_, nullptr);
  }

  pid_t pid_;
  struct sigaction oldSigpipe_ {};
  bool sigpipeRestored_ = false;
};

// The file system's name for a name typed in code page 437: bytes 0x80 and above as UTF-8.
std::string FileSystemName(std::string_view name) {
  std::string converted;
  for (const char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x80) {
      converted += GlyphUtf8(byte);
    } else {
      converted += c;
    }
  }
  return converted;
}

// Opens without blocking: a FIFO that nobody reads cannot be opened (ENXIO) instead of waiting
// for a reader for ever. The writes then block as usual.
Owned<ByteSink> OpenFile(std::string_view name, const OutputContext& context) {
  const std::string path = FileSystemName(name);
  if (path.find('\0') != std::string::npos) return nullptr;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return MakeOwned<FileOutput>(fd, context);
}

}  // namespace

Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context) {
  name = name.substr(0, MaxDeviceNameLength);
  if (name.empty()) return MakeOwned<StandardOutput>(context);
  if (IsPrinterName(name)) return SpoolerOutput::Start();
  return OpenFile(name, context);
}

}  // namespace selfdoc
