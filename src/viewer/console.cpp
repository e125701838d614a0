#include "viewer/console.hpp"

#include <optional>
#include <utility>

#include "text/runtime_error.hpp"

namespace selfdoc {
namespace {

constexpr int BreakExitCode = 255;

// Shows the screen as drawn; the scrolls it recorded have then been shown.
void PresentScreen(Session& session) {
  session.ports.display.Present(session.screen);
  session.screen.scrolls.clear();
}

void ActOnRecordedBreak(Session& session) {
  if (!session.breakRecorded) return;
  session.breakRecorded = false;
  session.ports.keyboard.FlushKeyboard();
  session.ports.console.WriteConsole("^C\r\n", session.DirectConsole);
  throw ProgramEnd{BreakExitCode};
}

}  // namespace

KeyEvent GetKey(Session& session) {
  Keyboard& keyboard = session.ports.keyboard;
  std::optional<KeyEvent> event;
  // Keys that have arrived together are all handled before the screen is shown again.
  while (!(event = keyboard.PollKey())) {
    PresentScreen(session);
    keyboard.WaitForInput();
  }
  if (event->kind == KeyEvent::Kind::Resize) session.screen.Resize(event->rows, event->cols);
  const bool isBreak = event->kind == KeyEvent::Kind::Key && event->word == keys::Break;
  if (isBreak && session.breakRecording) session.breakRecorded = true;
  return std::move(*event);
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
  PresentScreen(session);
  ActOnRecordedBreak(session);
}

}  // namespace selfdoc
