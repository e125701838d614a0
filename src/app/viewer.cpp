/*
 * Runs the viewer on a given backend and returns the exit code to the caller. The functions here
 * share the global State: InitViewer fills it, and RunKeyLoop stores each key there for
 * DispatchKey to act on. Early ends arrive as exceptions, ProgramEnd or RuntimeError, which
 * RunViewer turns into a code once the backend is restored.
 */
#include "app/viewer.hpp"

#include <array>
#include <optional>

#include "app/state.hpp"
#include "document/load_document.hpp"
#include "platform/line_editor.hpp"
#include "platform/runtime_error.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"
#include "platform/system.hpp"
#include "search_print/print.hpp"
#include "search_print/search.hpp"
#include "viewer/navigation.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

using Command = void (*)();

// The command bound to each scan code; null where there is none.
constexpr std::array<Command, 256> KeyBindings = [] {
  // Unlisted codes stay null and beep. Codes 30 and 19 both run FindNext.
  std::array<Command, 256> bindings{};
  bindings[71] = GoHome;
  bindings[72] = LineUp;
  bindings[73] = PageUp;
  bindings[75] = ColumnLeft;
  bindings[77] = ColumnRight;
  bindings[79] = GoEnd;
  bindings[80] = LineDown;
  bindings[81] = PageDown;
  bindings[33] = FindText;
  bindings[30] = FindNext;
  bindings[19] = FindNext;
  bindings[25] = PrintDocument;
  return bindings;
}();

constexpr uint8_t EscScan = 1;
constexpr uint8_t XScan = 45;
constexpr uint8_t EscChar = 27;

void DispatchKey() {
  const uint8_t scan = ScanCode(State.LastKey);
  if (scan == EscScan) return;
  if (scan == XScan) {
    // Changes the stored key itself, because the loop's end test reads State.LastKey after the
    // dispatch.
    if (CharCode(State.LastKey) == 0) State.LastKey = keys::Esc;  // Alt-X ends like Esc
    return;
  }
  if (Command command = KeyBindings[scan]) {
    command();
  } else {
    Beep();
  }
}

void ExitViewer() {
  ClearScreen();
  CursorOn();
}

}  // namespace

// The key loop stands still for the 25 milliseconds between tone on and tone off.
void Beep() {
  ToneOn(1000);
  Pause(25);
  ToneOff();
}

void InitViewer(std::string_view commandTail) {
  DirectConsole = FoldUpper(commandTail).find("/B") == std::string::npos;
  ConsoleWrite("Working ...");
  State.SearchText.clear();
  State.FoundLine = 0;
  State.FoundCol = 0;
  CreateLineEditor(State.LineEditor);
  // Must come before the attribute lines below, which read the BodyAttr and BarAttr that loading
  // sets.
  LoadDocument();
  State.MatchAttr = ReverseAttr(State.BodyAttr);
  SetFieldAttr(State.LineEditor, State.BarAttr, MapAttr(State.BarAttr));
  SetPromptAttr(State.LineEditor, State.BarAttr, MapAttr(State.BarAttr));
  CursorOff();
  DrawStatusLine();
  State.TopLine = 1;
  State.FirstCol = 1;
  DrawPage();
}

void RunKeyLoop() {
  do {
    State.LastKey = GetKey();
    DispatchKey();
  } while (CharCode(State.LastKey) != EscChar);
}

int RunViewer(Backend& backend, std::string_view commandTail) {
  // Installed before anything else, so that the calls below have a backend to work on.
  InstallBackend(&backend);
  ResetProgramState();
  DirectConsole = true;
  SetBreakRecorded(false);
  SetBreakRecording(true);

  // Keeps a copy of the error beyond its handler, since the report waits until the backend is
  // restored.
  std::optional<RuntimeError> failure;
  int code = 0;
  try {
    InitViewer(commandTail);
    RunKeyLoop();
    ExitViewer();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const RuntimeError& error) {
    failure = error;
    code = error.code & 0xFF;
  }
  // Closing can itself end the program. Its code then replaces the one found above, and no error
  // report is written.
  try {
    CloseConsole();
  } catch (const ProgramEnd& breakEnd) {  // a recorded Ctrl-Break, acted on at the last write
    backend.Restore();
    return breakEnd.code;
  }
  backend.Restore();
  if (failure) WriteRuntimeErrorReport(*failure);
  return code;
}

}  // namespace selfdoc
