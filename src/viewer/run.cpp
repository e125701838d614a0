#include "viewer/run.hpp"

#include <array>
#include <optional>

#include "document/load_document.hpp"
#include "base/attributes.hpp"
#include "base/cp437.hpp"
#include "base/fold.hpp"
#include "base/runtime_error.hpp"
#include "viewer/run_io.hpp"
#include "viewer/line_editor.hpp"
#include "viewer/navigation.hpp"
#include "viewer/print.hpp"
#include "viewer/render.hpp"
#include "viewer/search.hpp"

namespace selfdoc {
namespace {

using Command = void (*)(Session&);

// The command bound to each scan code; null where there is none.
constexpr std::array<Command, 256> KeyBindings = [] {
  std::array<Command, 256> bindings{};
  bindings[scan::Home] = GoHome;
  bindings[scan::Up] = LineUp;
  bindings[scan::PgUp] = PageUp;
  bindings[scan::Left] = ColumnLeft;
  bindings[scan::Right] = ColumnRight;
  bindings[scan::End] = GoEnd;
  bindings[scan::Down] = LineDown;
  bindings[scan::PgDn] = PageDown;
  bindings[scan::F] = FindText;
  bindings[scan::A] = FindNext;
  bindings[scan::R] = FindNext;
  bindings[scan::P] = PrintDocument;
  return bindings;
}();

constexpr int NotFoundExitCode = 1;
constexpr int NoMemoryExitCode = 2;

void DispatchKey(Session& session) {
  const uint8_t scanCode = ScanCode(session.LastKey);
  if (scanCode == scan::Esc) return;
  if (scanCode == scan::X) {
    if (CharCode(session.LastKey) == 0) session.LastKey = keys::Esc;  // Alt-X ends like Esc
    return;
  }
  if (Command command = KeyBindings[scanCode]) {
    command(session);
  } else {
    Beep(session);
  }
}

[[noreturn]] void AbortNotFound(Session& session, const std::string& name) {
  ConsoleWriteLine(session, "Fatal Error!  Unable to locate " + FoldUpper(FileNameAsText(name)));
  EndRun(session, NotFoundExitCode);
}

// "ERROR!  Insufficient memory to initialize data!" and exit code 2.
[[noreturn]] void AbortNoMemory(Session& session) {
  ConsoleWriteLine(session, "ERROR!  Insufficient memory to initialize data!");
  EndRun(session, NoMemoryExitCode);
}

// Finds the program's own file and loads the document behind its image; ends the program with
// the message of a load failure.
void LoadProgramDocument(Session& session) {
  ProgramFiles& files = session.ports.files;
  const std::string name = files.ProgramPath();
  if (name.empty()) AbortNotFound(session, files.ProgramStartName());
  if (!files.FileIsPresent(name)) AbortNotFound(session, name);
  const auto file = files.OpenForReading(name);
  session.programFile = file->Identity();
  std::optional<Document> document =
      LoadDocument(*file, [&files](std::size_t size) { return files.AllocateLargeBlock(size); });
  if (!document) AbortNoMemory(session);
  session.document = std::move(*document);
}

// The document's attributes as this screen shows them, and the bound of the downward moves.
void FitViewToScreen(Session& session) {
  const bool mono = session.screen.monochrome;
  session.view.BodyAttr = MapAttr(session.document.BodyAttr, mono);
  session.view.BarAttr = MapAttr(session.document.BarAttr, mono);
  session.view.LastTopLine = LastTopLineFor(session.document.LineCount, session.ScreenRows());
}

void HideCursor(Session& session) { session.screen.cursor.visible = false; }

// Shows the cursor in the display's normal shape.
void ShowCursor(Session& session) {
  session.screen.cursor.visible = true;
  session.screen.cursor.shape = CursorShape::Normal;
}

void ExitViewer(Session& session) {
  session.screen.ClearScreen();
  ShowCursor(session);
}

// The run-time errors of the run's checked operations end it as its other ends do.
class RunEndsOnRuntimeError final : public RuntimeErrorEnd {
 public:
  explicit RunEndsOnRuntimeError(Session& session) : session_(session) {}
  [[noreturn]] void EndWithRuntimeError(const RuntimeError& error) override {
    EndRun(session_, error.code & 0xFF, &error);
  }

 private:
  Session& session_;
};

}  // namespace

void Beep(Session& session) { session.ports.speaker.ToneOn(1000, 25); }

void InitViewer(Session& session, std::string_view commandTail) {
  session.DirectConsole = FoldUpper(commandTail).find("/B") == std::string::npos;
  ConsoleWrite(session, "Working ...");
  session.search = Search{};
  CreateLineEditor(session.LineEditor);
  LoadProgramDocument(session);
  FitViewToScreen(session);
  session.view.MatchAttr = ReverseAttr(session.view.BodyAttr);
  const uint8_t bar = session.view.BarAttr;
  const uint8_t monoBar = MapAttr(bar, session.screen.monochrome);
  SetFieldAttr(session.LineEditor, bar, monoBar);
  SetPromptAttr(session.LineEditor, bar, monoBar);
  HideCursor(session);
  DrawStatusLine(session);
  session.view.TopLine = 1;
  session.view.FirstCol = 1;
  DrawPage(session);
}

void RunKeyLoop(Session& session) {
  for (;;) {
    const KeyEvent event = GetKey(session);
    switch (event.kind) {
      case KeyEvent::Kind::Key:
        session.LastKey = event.word;
        DispatchKey(session);
        if (CharCode(session.LastKey) == EscChar) return;
        break;
      case KeyEvent::Kind::Text:
      case KeyEvent::Kind::Paste: Beep(session); break;  // text runs no command
      case KeyEvent::Kind::Resize: FollowScreenSize(session); break;  // GetKey has resized the screen
    }
  }
}

void RunViewer(Session& session, std::string_view commandTail) {
  RunEndsOnRuntimeError runtimeErrorEnd(session);
  const RuntimeErrorEndScope runtimeErrorScope(runtimeErrorEnd);
  InitViewer(session, commandTail);
  RunKeyLoop(session);
  ExitViewer(session);
  EndRun(session, 0);
}

void RunTextViewer(Session& session, bool utf8, ByteSink& standardOutput) {
  RunEndsOnRuntimeError runtimeErrorEnd(session);
  const RuntimeErrorEndScope runtimeErrorScope(runtimeErrorEnd);
  LoadProgramDocument(session);
  WriteDocumentText(session.document, utf8, standardOutput);
  standardOutput.Close();
  EndRun(session, 0);
}

}  // namespace selfdoc
