// The file system side of the ProgramFiles port on Linux: how the program's own file is found is
// left to whoever starts the run (the real program's clues, or a test's script).
#pragma once

#include <string>

#include "viewer/ports.hpp"

namespace selfdoc {

class PosixFiles : public ProgramFiles {
 public:
  bool FileIsPresent(const std::string& name) override;
  Owned<ByteSource> OpenForReading(const std::string& name) override;
  MemoryBlock AllocateLargeBlock(std::size_t size) override;
};

}  // namespace selfdoc
