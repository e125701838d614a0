// A file read as bytes through the Windows API, every operation checked: a failure raises the
// run-time error with the system's error code, a read that finds fewer bytes than it needs the
// error 100. Its bytes can also be seen in place, through a view of the file.
#pragma once

#include "windows/windows_api.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/byte_io.hpp"

namespace selfdoc {

class WindowsFile final : public ByteSource {
 public:
  WindowsFile() = default;
  ~WindowsFile() override;
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  // Opens the file of a UTF-8 name.
  void OpenForReading(const std::string& name);
  void Seek(uint64_t position) override;
  std::size_t ReadUpTo(void* dest, std::size_t count) override;
  uint64_t BytesLeft() override;
  MemoryBlock MapBytes(std::size_t count) override;
  std::optional<FileIdentity> Identity() override;
  void Close() override;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace selfdoc
