#include "viewer/run_io.hpp"

#include <cstdlib>
#include <string>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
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

namespace {

// Text that arrived (UTF-8) as the document holds text: code page 437 bytes, the characters
// without a glyph there left out; or UTF-8 as it is.
std::string InDocumentEncoding(const Session& session, std::string_view utf8) {
  if (session.document.Encoding == TextEncoding::Utf8) return std::string(utf8);
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char decoded = DecodeUtf8(utf8.substr(at));
    if (decoded.status == Utf8Char::Status::Valid) {
      if (const std::optional<uint8_t> byte = Cp437FromCodePoint(decoded.codePoint)) bytes += static_cast<char>(*byte);
    }
    at += decoded.length;
  }
  return bytes;
}

}  // namespace

void ReadInput(Session& session, InputHandler& handler) {
  for (;;) {
    const KeyEvent event = GetKey(session);
    switch (event.kind) {
      case KeyEvent::Kind::Key:
        if (handler.Key(event.word)) return;
        break;
      case KeyEvent::Kind::Text: {
        // A character that the document cannot hold is not typed at all.
        const std::string character = InDocumentEncoding(session, event.text);
        if (!character.empty()) handler.Text(character);
        break;
      }
      case KeyEvent::Kind::Paste: handler.Text(InDocumentEncoding(session, event.text)); break;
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
