// The viewer's ports on Windows that are the system's, not the console's: printing (the print
// spooler, files, devices), the program's own file, and the standard streams where there is no
// console.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "viewer/ports.hpp"
#include "windows/console.hpp"
#include "windows/text_output.hpp"

namespace selfdoc {

class WindowsSystem final : public Printer, public ProgramFiles {
 public:
  // `startName`: the program's name as the command line gives it, for the message that says its
  // file cannot be found.
  WindowsSystem(WindowsConsole& console, std::string startName)
      : console_(console), startName_(std::move(startName)) {}

  Owned<ByteSink> OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) override;
  // Where there is no console: the standard output for the document's text, and the streams.
  Owned<ByteSink> OpenDocumentText() { return OpenDocumentTextOutput(); }
  static void WriteStandardOutput(std::string_view bytes) { WriteStandardStream(STD_OUTPUT_HANDLE, bytes); }
  static void WriteStandardError(std::string_view text) { WriteStandardStream(STD_ERROR_HANDLE, text); }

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
