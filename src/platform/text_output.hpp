// Output to a named device or file, for printing: "PRN" (any case) is the print spooler, the empty
// name the standard output, every other name a path, created or truncated.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace selfdoc {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // Writes the bytes; a failure raises the run-time error: the system's error number, 101 when a
  // disk file takes fewer bytes than written, 150 plus the device's error for a device fault.
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // Passes on what is still held and closes; a failure raises the run-time error as Write does.
  virtual void Close() = 0;
};

// Opens `name` for output; null when it cannot be opened (no such directory, no right, the spooler
// not there). The name is never handed to a shell.
std::unique_ptr<TextOutput> OpenTextOutput(std::string_view name);

}  // namespace selfdoc
