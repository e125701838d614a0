#include "viewer/run_io.hpp"

#include <cstdlib>
#include <optional>
#include <utility>

namespace selfdoc {
namespace {

constexpr int BreakExitCode = 255;

// Shows the screen as drawn; the scrolls it recorded have then been shown.
void PresentScreen(Session& session) {
  session.ports.display.Present(session.screen);
  session.screen.scrolls.clear();
}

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
  Keyboard& keyboard = session.ports.keyboard;
  std::optional<KeyEvent> event;
  // Keys that have arrived together are all handled before the screen is shown again.
  while (!(event = keyboard.PollKey())) {
    PresentScreen(session);
    keyboard.WaitForInput();
  }
  if (event->kind == KeyEvent::Kind::Resize) session.screen.Resize(event->rows, event->cols);
  if (event->kind == KeyEvent::Kind::Key && event->word == keys::Break) session.breakRecorded = true;
  return std::move(*event);
}

void ReadInput(Session& session, InputHandler& handler) {
  for (;;) {
    const KeyEvent event = GetKey(session);
    switch (event.kind) {
      case KeyEvent::Kind::Key:
        if (handler.Key(event.word)) return;
        break;
      case KeyEvent::Kind::Text: {
        const char character = static_cast<char>(CharCode(event.word));
        handler.Text(std::string_view(&character, 1));
        break;
      }
      case KeyEvent::Kind::Paste: handler.Text(event.text); break;
      case KeyEvent::Kind::Resize: handler.Resized(); break;
    }
  }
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
  PresentScreen(session);
  if (ActOnRecordedBreak(session)) {
    exitCode = BreakExitCode;
    error = nullptr;
  }
  session.ports.display.Restore();
  if (error) {
    const auto report = RuntimeErrorReport(*error);
    session.ports.console.WriteStandardOutput(std::string_view(report.data(), report.size()));
  }
  session.ports.end.EndProgram(exitCode);
  std::abort();  // an end that returned: the compiler does not see a virtual call's [[noreturn]]
}

}  // namespace selfdoc
