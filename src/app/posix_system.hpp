// The viewer's ports on Linux that are the system's, not the terminal's: printing (the spooler,
// files, devices, the terminal itself) and the program's own file.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/posix_files.hpp"
#include "posix/program_path.hpp"
#include "posix/terminal.hpp"
#include "posix/text_output.hpp"
#include "posix/write_all.hpp"
#include "viewer/ports.hpp"

namespace selfdoc {

class PosixSystem final : public Printer, public PosixFiles {
 public:
  // `argv0`: the name main was started by, one of the ways to the program's own file.
  PosixSystem(PosixTerminal& terminal, std::string argv0) : terminal_(terminal), argv0_(std::move(argv0)) {}

  Owned<ByteSink> OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) override;
  // Where there is no screen: the standard output for the document's text, and the streams.
  Owned<ByteSink> OpenDocumentText() { return OpenDocumentTextOutput(1); }
  static void WriteStandardOutput(std::string_view bytes) { WriteAll(1, bytes.data(), bytes.size()); }
  static void WriteStandardError(std::string_view text) { WriteAll(2, text.data(), text.size()); }

  std::string ProgramPath() override { return Location().path; }
  std::string ProgramStartName() override { return Location().nameTried; }

 private:
  const ProgramLocation& Location();

  PosixTerminal& terminal_;
  std::string argv0_;
  std::optional<ProgramLocation> location_;  // found on first use
};

}  // namespace selfdoc
