// The few file operations of the packer. Every failure throws PackError naming the file and the
// system's reason.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace selfdoc {

std::string ReadWholeFile(const std::string& path);

// Makes `path` hold `bytes`, with `mode` less the umask: written to a new file in the same
// directory, then renamed over `path`, so that `path` is never left half-written. A `path` that
// names something other than a regular file is refused.
void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

void WriteStandardOutput(std::string_view bytes);

// True when both names lead to one existing file (the same device and inode).
bool IsSameFile(const std::string& first, const std::string& second);

// The directory that holds the running program's file.
std::string ProgramDirectory();

}  // namespace selfdoc
