#include "posix/byte_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix/file_identity.hpp"
#include "posix/mapped_file.hpp"
#include "posix/runtime_error.hpp"

namespace selfdoc {

ByteFile::~ByteFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ByteFile::OpenForReading(const std::string& name) {
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RaiseRuntimeError(errno);
}

void ByteFile::Seek(uint64_t position) {
  // Checked before the cast, which would turn a larger value negative; lseek is then not called
  // and leaves no errno, hence EINVAL.
  if (position > static_cast<uint64_t>(INT64_MAX) || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    RaiseRuntimeError(position > static_cast<uint64_t>(INT64_MAX) ? EINVAL : errno);
  }
}

std::size_t ByteFile::ReadUpTo(void* dest, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, dest, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) RaiseRuntimeError(errno);
  }
}

uint64_t ByteFile::BytesLeft() {
  struct stat info;
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || ::fstat(fd_, &info) != 0) RaiseRuntimeError(errno);
  // A position beyond the end gives 0 instead of a wrapped difference.
  return info.st_size > position ? static_cast<uint64_t>(info.st_size - position) : 0;
}

MemoryBlock ByteFile::MapBytes(std::size_t count) {
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) RaiseRuntimeError(errno);
  return MapFileBytes(fd_, static_cast<uint64_t>(position), count);
}

std::optional<FileIdentity> ByteFile::Identity() { return IdentityOf(fd_); }

void ByteFile::Close() {
  const int fd = fd_;
  // Given up before closing, so the destructor cannot close the same number again.
  fd_ = -1;
  if (::close(fd) != 0) RaiseRuntimeError(errno);
}

}  // namespace selfdoc
