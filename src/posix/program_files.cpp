/*
 * Asks stat, which follows symbolic links, so a link to a directory is refused.
 */
#include "posix/program_files.hpp"

#include <sys/stat.h>

namespace selfdoc {

bool FileIsPresent(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace selfdoc
