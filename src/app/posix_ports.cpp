/*
 * Binds the viewer's ports to one PosixTerminal, whose screen the display draws on, and to the
 * program's location, looked up once and kept.
 */
#include "app/posix_ports.hpp"

#include "posix/text_output.hpp"
#include "posix/write_all.hpp"

namespace selfdoc {

// The display's functions capture the terminal itself, not this object, so the terminal must
// outlive the ports.
PosixPorts::PosixPorts(PosixTerminal& terminal, std::string argv0)
    : terminal_(terminal),
      display_(terminal.Screen(), [&terminal] { terminal.Present(); }, [&terminal] { terminal.Restore(); }),
      argv0_(std::move(argv0)) {}

// ProgramPath and ProgramStartName both come through here, so they answer from the same search.
const ProgramLocation& PosixPorts::Location() {
  if (!location_) location_ = LocateThisProgram(argv0_);
  return *location_;
}

void PosixPorts::WriteStandardOutput(std::string_view bytes) {
  WriteAll(1, bytes.data(), bytes.size());  // nowhere left to report a failure to
}

Owned<ByteSink> PosixPorts::OpenTextOutput(std::string_view name) {
  const OutputContext context{.standardOutput = 1,
                              .standardOutputIsScreen = terminal_.StandardOutputIsScreen(),
                              .utf8 = terminal_.Utf8(),
                              .beforeScreenOutput = [this] { terminal_.LeaveViewerScreen(); },
                              .screenWrittenOver = [this] { terminal_.ScreenWrittenOver(); }};
  return selfdoc::OpenTextOutput(name, context);
}

}  // namespace selfdoc
