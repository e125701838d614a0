#include "app/posix_system.hpp"

#include "posix/text_output.hpp"

namespace selfdoc {

const ProgramLocation& PosixSystem::Location() {
  if (!location_) location_ = LocateThisProgram(argv0_);
  return *location_;
}

Owned<ByteSink> PosixSystem::OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) {
  const OutputContext context{.standardOutput = 1,
                              .standardOutputIsScreen = terminal_.StandardOutputIsScreen(),
                              .utf8 = terminal_.Utf8(),
                              .encoding = encoding,
                              .beforeScreenOutput = [this] { terminal_.LeaveViewerScreen(); },
                              .screenWrittenOver = [this] { terminal_.ScreenWrittenOver(); },
                              .waitForRoom = [this](int fd) { return terminal_.WaitForRoom(fd); },
                              .programFile = programFile};
  return selfdoc::OpenTextOutput(name, context);
}

}  // namespace selfdoc
