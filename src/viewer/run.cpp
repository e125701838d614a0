#include "viewer/run.hpp"

#include <array>
#include <optional>

#include "document/load_document.hpp"
#include "base/attributes.hpp"
#include "base/cp437.hpp"
#include "base/fold.hpp"
#include "base/runtime_error.hpp"
#include "viewer/command_table.hpp"
#include "viewer/navigation.hpp"
#include "viewer/print.hpp"
#include "viewer/render.hpp"
#include "viewer/run_io.hpp"

namespace selfdoc {
namespace {

// The command of each scan code, from the command table; null where there is none.
constexpr std::array<Command, 256> KeyBindings = [] {
  std::array<Command, 256> bindings{};
  for (const KeyCommand& key : CommandTable) bindings[key.scanCode] = key.command;
  return bindings;
}();

constexpr int NotFoundExitCode = 1;
constexpr int NoMemoryExitCode = 2;

// Runs the command bound to the key word's scan code, or beeps where there is none.
void DispatchKey(Session& session, KeyWord key) {
  if (const Command command = KeyBindings[ScanCode(key)]) {
    command(session);
  } else {
    Beep(session);
  }
}

// The key loop as the keyboard's events drive it: each key word read (LastKey) dispatched, and the
// loop ended after the dispatch of one whose character is 27, or of Alt-X.
class KeyLoop final : public InputHandler {
 public:
  explicit KeyLoop(Session& session) : session_(session) {}

  bool Key(KeyWord key) override {
    DispatchKey(session_, key);
    return CharCode(key) == EscChar || key == keys::AltX;
  }
  void Text(std::string_view) override { Beep(session_); }  // text runs no command
  void Resized() override { FollowScreenSize(session_); }

 private:
  Session& session_;
};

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
  SetFieldAttr(session.LineEditor, session.view.BarAttr);
  SetPromptAttr(session.LineEditor, session.view.BarAttr);
  HideCursor(session);
  DrawStatusLine(session);
  session.view.TopLine = 1;
  session.view.FirstCol = 1;
  DrawPage(session);
}

void RunKeyLoop(Session& session) {
  KeyLoop loop(session);
  ReadInput(session, loop);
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
