// The viewer's ports on Windows that are the system's, not the console's: printing (the print
// spooler, files, devices) and the program's own file.
#pragma once

#include <string>
#include <utility>

#include "viewer/ports.hpp"
#include "windows/console.hpp"

namespace selfdoc {

class WindowsSystem final : public Printer, public ProgramFiles {
 public:
  // `startName`: the program's name as the command line gives it, for the message that says its
  // file cannot be found.
  WindowsSystem(WindowsConsole& console, std::string startName)
      : console_(console), startName_(std::move(startName)) {}

  Owned<ByteSink> OpenTextOutput(std::string_view name) override;

  std::string ProgramPath() override;
  std::string ProgramStartName() override { return startName_; }
  bool FileIsPresent(const std::string& name) override;
  Owned<ByteSource> OpenForReading(const std::string& name) override;
  MemoryBlock AllocateLargeBlock(std::size_t size) override;

 private:
  WindowsConsole& console_;
  std::string startName_;
};

}  // namespace selfdoc
