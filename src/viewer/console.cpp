#include "viewer/console.hpp"

#include "text/runtime_error.hpp"

namespace selfdoc {
namespace {

constexpr int BreakExitCode = 255;

void ActOnRecordedBreak(Session& session) {
  if (!session.breakRecorded) return;
  session.breakRecorded = false;
  session.ports.keyboard.FlushKeyboard();
  session.ports.console.WriteConsole("^C\r\n", session.DirectConsole);
  throw ProgramEnd{BreakExitCode};
}

}  // namespace

KeyEvent GetKey(Session& session) {
  KeyEvent event = session.ports.keyboard.ReadKey();
  const bool isBreak = event.kind == KeyEvent::Kind::Key && event.word == keys::Break;
  if (isBreak && session.breakRecording) session.breakRecorded = true;
  return event;
}

void ConsoleWrite(Session& session, std::string_view text) {
  ActOnRecordedBreak(session);
  session.ports.console.WriteConsole(text, session.DirectConsole);
}

void ConsoleWriteLine(Session& session, std::string_view text) {
  ConsoleWrite(session, text);
  session.ports.console.WriteConsole("\r\n", session.DirectConsole);
}

void CloseConsole(Session& session) {
  session.display().Present();
  ActOnRecordedBreak(session);
}

}  // namespace selfdoc
