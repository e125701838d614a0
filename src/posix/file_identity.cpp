#include "posix/file_identity.hpp"

#include <sys/stat.h>

namespace selfdoc {

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileIdentity{.device = static_cast<uint64_t>(info.st_dev), .file = static_cast<uint64_t>(info.st_ino)};
}

}  // namespace selfdoc
