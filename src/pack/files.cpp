#include "pack/files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "pack/pack_error.hpp"
#include "posix/write_all.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadChunk = 65536;
constexpr std::size_t CopyChunk = std::size_t{1} << 20;

[[noreturn]] void Fail(const std::string& path, int error) {
  throw PackError(path + ": " + std::strerror(error));
}

// Up to `count` bytes of the file from `offset`: fewer where it ends first.
std::string ReadUpTo(int fd, uint64_t offset, std::size_t count, const std::string& name) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(name, errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The reason a file cannot be made in `directory`, from the system's `error`: a file system that
// takes no new files (/proc) answers that no such file exists, though the directory is there;
// what it means is that no file may be made there.
int CreationError(const std::string& directory, int error) {
  struct stat info;
  if (error == ENOENT && ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EACCES;
  return error;
}

// ---- Removing a named temporary file when a signal stops the packer ----

// The temporary file's path while it exists under a name, for the signal handler.
std::array<char, PATH_MAX> pendingTemporary;
volatile sig_atomic_t temporaryIsPending = 0;
constexpr std::array<int, 4> StoppingSignals = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

extern "C" void RemoveTemporaryAndStop(int signal) {
  if (temporaryIsPending) ::unlink(pendingTemporary.data());
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns: the packer ends as that signal would
}

}  // namespace

// While it lives, a stop by one of StoppingSignals removes the temporary file that Create made
// first. Signals that were ignored stay ignored.
class RemovedOnStop {
 public:
  RemovedOnStop() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndStop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < StoppingSignals.size(); ++i) {
      ::sigaction(StoppingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) ::sigaction(StoppingSignals[i], &action, nullptr);
    }
  }
  ~RemovedOnStop() {
    Release();
    for (std::size_t i = 0; i < StoppingSignals.size(); ++i) ::sigaction(StoppingSignals[i], &previous_[i], nullptr);
  }
  RemovedOnStop(const RemovedOnStop&) = delete;
  RemovedOnStop& operator=(const RemovedOnStop&) = delete;

  // Runs `create`, which makes the file `path` (the name it has once made) and returns false
  // with errno set when it cannot; no signal comes between the file and its removal on stop.
  bool Create(const std::function<bool()>& create, const std::string& path) {
    sigset_t stopping, previous;
    sigemptyset(&stopping);
    for (int signal : StoppingSignals) sigaddset(&stopping, signal);
    ::sigprocmask(SIG_BLOCK, &stopping, &previous);
    const bool made = create();
    const int error = errno;
    if (made && path.size() < pendingTemporary.size()) {
      std::memcpy(pendingTemporary.data(), path.c_str(), path.size() + 1);
      temporaryIsPending = 1;
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return made;
  }

  // The file has its final name or is gone: nothing to remove any more.
  void Release() { temporaryIsPending = 0; }

 private:
  std::array<struct sigaction, StoppingSignals.size()> previous_;
};

namespace {

// ---- Replacing a file ----

// A short hidden name in `directory` that no file has yet, most likely: short, so that any valid
// output name can be replaced.
std::string TemporaryName(const std::string& directory) {
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = directory + "/.selfdoc-";
  for (int i = 0; i < 8; ++i) name.push_back(Letters[random() % Letters.size()]);
  return name;
}

// Gives the unnamed file `fd` the name `name`; false with errno set when that fails.
bool NameUnnamedFile(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: the file can still be named directly where the packer has the privilege.
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

[[noreturn]] void RefuseExisting(const std::string& path) {
  throw PackError(path + ": exists already; a file is replaced only when -o names it");
}

bool NameIsTaken(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Renames `from` to `to` where no file has that name; fails with EEXIST where one has. At once
// where the file system can; on one that cannot, after a look at the name.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return -1;
  if (NameIsTaken(to)) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Renames `temporary` to `path`, over a file of that name unless `existing` refuses it; removes
// `temporary` and throws when that fails.
void RenameIntoPlace(const std::string& temporary, const std::string& path, RemovedOnStop& cleanup,
                     ExistingFile existing) {
  const bool replace = existing == ExistingFile::Replace;
  if ((replace ? ::rename(temporary.c_str(), path.c_str()) : RenameWithoutReplacing(temporary, path)) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    if (error == EEXIST && !replace) RefuseExisting(path);
    Fail(path, error);
  }
  cleanup.Release();
}

// Links the finished unnamed file `fd` in place of `path`: straight to `path` where no file has
// that name, else (unless `existing` refuses it) to a temporary name renamed over `path`. False
// when the system cannot name unnamed files here (no /proc and no privilege); throws on any other
// failure.
bool LinkIntoPlace(int fd, const std::string& path, ExistingFile existing) {
  if (existing == ExistingFile::Refuse) {
    if (NameUnnamedFile(fd, path)) return true;
    if (errno == EEXIST) RefuseExisting(path);
    if (errno == ENOENT) return false;
    Fail(path, errno);
  }
  if (!FileExists(path) && NameUnnamedFile(fd, path)) return true;
  RemovedOnStop cleanup;
  for (;;) {
    const std::string temporary = TemporaryName(DirectoryOf(path));
    if (cleanup.Create([&] { return NameUnnamedFile(fd, temporary); }, temporary)) {
      RenameIntoPlace(temporary, path, cleanup, ExistingFile::Replace);
      return true;
    }
    if (errno == ENOENT) return false;
    if (errno != EEXIST) Fail(path, errno);
  }
}

// Copies the whole of the file `from` (read from its start) to the end of `to`.
void CopyContents(int from, const std::string& fromName, int to, const std::string& toName) {
  std::vector<char> buffer(CopyChunk);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(fromName, errno);
    if (got == 0) return;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) Fail(toName, errno);
    offset += got;
  }
}

// An unnamed file in `directory`, or -1 with errno set; -1 with errno 0 where the file system
// has none.
int OpenUnnamedFile(const std::string& directory, mode_t mode) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = 0;
  return fd;
}

std::string SpoolDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory && *directory ? directory : "/tmp";
}

}  // namespace

// ---- InputFile ----

InputFile::InputFile(const std::string& path, uint64_t streamLimit) : streamLimit_(streamLimit) {
  if (path == StandardStream) {
    name_ = "standard input";
    fd_ = STDIN_FILENO;
  } else {
    name_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(name_, errno);
    ownsFd_ = true;
  }
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    if (ownsFd_) ::close(fd_);
    Fail(name_, error);
  }
  if (S_ISREG(info.st_mode)) regularSize_ = static_cast<uint64_t>(info.st_size);
}

InputFile::~InputFile() {
  if (ownsFd_) ::close(fd_);
}

std::size_t InputFile::ReadSome(char* dest, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, dest, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(name_, errno);
  }
}

std::string InputFile::Read(std::size_t count) {
  std::string bytes(count, '\0');
  bytes.resize(ReadSome(bytes.data(), count));
  return bytes;
}

void InputFile::ReadStreamTo(uint64_t end) {
  if (end - streamStart_ > streamLimit_) {
    throw PackError(name_ + ": the headers ask for byte " + std::to_string(end) +
                    ", further than a packed file read as a stream can reach (" +
                    std::to_string(streamStart_ + streamLimit_) + " bytes)");
  }
  while (!streamEnded_ && streamed_.size() < end - streamStart_) {
    const std::size_t old = streamed_.size();
    const std::size_t want = std::min<uint64_t>(ReadChunk, end - streamStart_ - old);
    streamed_.resize(old + want);
    const std::size_t got = ReadSome(streamed_.data() + old, want);
    streamed_.resize(old + got);
    streamEnded_ = got == 0;
  }
}

std::optional<uint64_t> InputFile::Size() const {
  if (regularSize_ || !streamEnded_) return regularSize_;
  return streamStart_ + streamed_.size();
}

void InputFile::ForgetBefore(uint64_t offset) {
  if (regularSize_ || offset <= streamStart_) return;
  const auto forgotten = static_cast<std::size_t>(std::min<uint64_t>(offset - streamStart_, streamed_.size()));
  streamed_.erase(0, forgotten);
  streamStart_ += forgotten;
}

std::string InputFile::ReadAt(uint64_t offset, std::size_t count) {
  if (!regularSize_) {
    ReadStreamTo(offset + count);
    if (offset - streamStart_ >= streamed_.size()) return "";
    return streamed_.substr(static_cast<std::size_t>(offset - streamStart_), count);
  }
  if (offset >= *regularSize_) return "";
  // Fewer bytes where the file has become shorter.
  return ReadUpTo(fd_, offset, static_cast<std::size_t>(std::min<uint64_t>(count, *regularSize_ - offset)), name_);
}

// ---- Output ----

OutputFile::OutputFile(const std::string& output, mode_t mode, ExistingFile whenExisting) : existing_(whenExisting) {
  if (output == StandardStream) {
    name_ = "standard output";
    OpenSpool();
    return;
  }
  path_ = name_ = output;
  if (existing_ == ExistingFile::Refuse && NameIsTaken(path_)) RefuseExisting(path_);
  // A device, pipe or directory is never replaced by a file of the same name.
  struct stat existing;
  if (::stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    throw PackError(path_ + ": not a regular file; give the name of a file to write");
  }
  mode_ = mode & ~CurrentUmask();
  OpenReplacement();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Write(std::string_view bytes) { WriteAt(size_, bytes); }

void OutputFile::WriteAt(uint64_t offset, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail(writtenName_, errno);
    done += static_cast<std::size_t>(put);
  }
  size_ = std::max<uint64_t>(size_, offset + bytes.size());
}

std::string OutputFile::ReadAt(uint64_t offset, std::size_t count) { return ReadUpTo(fd_, offset, count, writtenName_); }

void OutputFile::Commit() {
  if (path_.empty()) {
    CopyContents(fd_, writtenName_, STDOUT_FILENO, name_);
    CloseWritten();
    return;
  }
  if (unnamed_ && LinkIntoPlace(fd_, path_, existing_)) {
    CloseWritten();
    return;
  }
  if (unnamed_) {
    // The system cannot name the unnamed file here: its bytes go to a named one.
    const int unnamed = fd_;
    fd_ = -1;
    unnamed_ = false;
    try {
      OpenNamedTemporary();
      CopyContents(unnamed, path_, fd_, path_);
    } catch (...) {
      ::close(unnamed);
      throw;
    }
    ::close(unnamed);
  }
  if (::fchmod(fd_, mode_) != 0) Fail(path_, errno);
  CloseWritten();
  const std::string temporary = std::move(temporary_);
  temporary_.clear();
  RenameIntoPlace(temporary, path_, *cleanup_, existing_);
}

void OutputFile::OpenSpool() {
  const std::string directory = SpoolDirectory();
  writtenName_ = "a temporary file in " + directory;
  fd_ = OpenUnnamedFile(directory, 0600);
  if (fd_ >= 0) return;
  if (errno != 0) Fail(writtenName_, CreationError(directory, errno));
  // No unnamed files there: a named one, its name removed at once.
  std::string temporary = directory + "/selfdoc-XXXXXX";
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) Fail(writtenName_, CreationError(directory, errno));
  ::unlink(temporary.c_str());
}

void OutputFile::OpenReplacement() {
  writtenName_ = path_;
  fd_ = OpenUnnamedFile(DirectoryOf(path_), mode_);
  unnamed_ = fd_ >= 0;
  if (unnamed_) return;
  if (errno != 0) Fail(path_, CreationError(DirectoryOf(path_), errno));
  OpenNamedTemporary();
}

// A named temporary file beside path_, removed on failure and on a stop by signal.
void OutputFile::OpenNamedTemporary() {
  std::string temporary = DirectoryOf(path_) + "/.selfdoc-XXXXXX";
  cleanup_ = std::make_unique<RemovedOnStop>();
  int fd = -1;
  if (!cleanup_->Create([&] { return (fd = ::mkostemp(temporary.data(), O_CLOEXEC)) >= 0; }, temporary)) {
    Fail(path_, CreationError(DirectoryOf(path_), errno));
  }
  fd_ = fd;
  temporary_ = temporary;
}

void OutputFile::CloseWritten() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(writtenName_, errno);
}

void WriteStandardOutput(std::string_view bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size())) Fail("standard output", errno);
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::string ProgramDirectory() {
  std::vector<char> target(4096);
  const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return ".";
  return DirectoryOf(std::string(target.data(), static_cast<std::size_t>(length)));
}

}  // namespace selfdoc
