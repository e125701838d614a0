// A file read as bytes, every operation checked: a failure raises the run-time error with the
// system's error number, a read that finds fewer bytes than it needs the error 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/byte_io.hpp"

namespace selfdoc {

class ByteFile final : public ByteSource {
 public:
  ByteFile() = default;
  ~ByteFile() override;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  void OpenForReading(const std::string& name);
  // Moves to an absolute position; a position beyond the end is accepted.
  void Seek(uint64_t position) override;
  // Reads up to `count` bytes and returns how many it read: 0 at the end of the file.
  std::size_t ReadUpTo(void* dest, std::size_t count) override;
  // The bytes from the current position to the end of the file.
  uint64_t BytesLeft() override;
  // The bytes mapped from the file, read-only.
  MemoryBlock MapBytes(std::size_t count) override;
  std::optional<FileIdentity> Identity() override;
  void Close() override;

 private:
  int fd_ = -1;
};

}  // namespace selfdoc
