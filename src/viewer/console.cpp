#include "viewer/console.hpp"

#include <cstdlib>

namespace selfdoc {
namespace {

constexpr int BreakExitCode = 255;

// A recorded Ctrl-Break is acted on: the keys typed ahead dropped, "^C" and a line end written.
bool ActOnRecordedBreak(Session& session) {
  if (!session.breakRecorded) return false;
  session.breakRecorded = false;
  session.ports.keyboard.FlushKeyboard();
  session.ports.console.WriteConsole("^C\r\n", session.DirectConsole);
  return true;
}

}  // namespace

KeyEvent GetKey(Session& session) {
  KeyEvent event = session.ports.keyboard.ReadKey();
  const bool isBreak = event.kind == KeyEvent::Kind::Key && event.word == keys::Break;
  if (isBreak && session.breakRecording) session.breakRecorded = true;
  return event;
}

void ConsoleWrite(Session& session, std::string_view text) {
  if (ActOnRecordedBreak(session)) EndRun(session, BreakExitCode);
  session.ports.console.WriteConsole(text, session.DirectConsole);
}

void ConsoleWriteLine(Session& session, std::string_view text) {
  ConsoleWrite(session, text);
  session.ports.console.WriteConsole("\r\n", session.DirectConsole);
}

void EndRun(Session& session, int exitCode, const RuntimeError* error) {
  session.display().Present();
  if (ActOnRecordedBreak(session)) {
    exitCode = BreakExitCode;
    error = nullptr;
  }
  session.display().Restore();
  if (error) {
    const auto report = RuntimeErrorReport(*error);
    session.ports.console.WriteStandardOutput(std::string_view(report.data(), report.size()));
  }
  session.ports.end.EndProgram(exitCode);
  std::abort();  // an end that returned: the compiler does not see a virtual call's [[noreturn]]
}

}  // namespace selfdoc
