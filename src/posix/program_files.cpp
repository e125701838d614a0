#include "posix/program_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace selfdoc {

std::string ProgramPath() {
  // The link itself, so that a program run from a moved, renamed or memory-backed file still
  // finds its own bytes.
  static const char self[] = "/proc/self/exe";
  return ::access(self, R_OK) == 0 ? self : "";
}

bool FileIsPresent(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace selfdoc
