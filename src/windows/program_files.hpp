// The running program's own file, the file system questions the loader asks, and the large block
// the document's data is kept in.
#pragma once

#include <cstddef>
#include <string>

#include "base/byte_io.hpp"

namespace selfdoc {

// The running program's own file (GetModuleFileNameW) as UTF-8, or "" when the system gives none.
std::string ProgramPath();
// True when the UTF-8 name is an existing entry that is not a directory.
bool FileIsPresent(const std::string& name);
// A block of `size` bytes (at least 1) of its own pages, or an empty MemoryBlock when there is none.
MemoryBlock AllocateLargeBlock(std::size_t size);

}  // namespace selfdoc
