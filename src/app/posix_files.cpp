/*
 * Serves the file port by handing its calls to the platform's free functions and to ByteFile.
 */
#include "app/posix_files.hpp"

#include "posix/byte_file.hpp"
#include "posix/large_block.hpp"
#include "posix/program_files.hpp"

namespace selfdoc {

// The selfdoc:: prefix matters: the bare name would find this method, which would then call itself
// without end.
bool PosixFiles::FileIsPresent(const std::string& name) { return selfdoc::FileIsPresent(name); }

Owned<ByteSource> PosixFiles::OpenForReading(const std::string& name) {
  auto file = MakeOwned<ByteFile>();
  file->OpenForReading(name);
  return file;
}

MemoryBlock PosixFiles::AllocateLargeBlock(std::size_t size) { return selfdoc::AllocateLargeBlock(size); }

}  // namespace selfdoc
