// The viewer's ports without a terminal: the keys come from a script, and the screen, the tones,
// the console text and the standard output are kept for inspection; the end of the program is an
// exception that the run's caller catches (RunToEnd). Used by tests, benchmarks and fuzz targets.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/model_display.hpp"
#include "app/posix_files.hpp"
#include "terminal/screen.hpp"
#include "text/runtime_error.hpp"
#include "viewer/ports.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Thrown by the headless end of the program: the run is over, with this exit code.
struct ProgramEnded {
  int exitCode;
};

// Thrown when the viewer asks for a key after the script has run out.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the viewer asked for a key after the script ended") {}
};

// One entry of the keyboard's script: an event, and for a Resize the screen's new size.
struct ScriptedInput {
  ScriptedInput(KeyWord key) : event(KeyEvent::Pressed(key)) {}  // NOLINT: a key is an entry
  ScriptedInput(KeyEvent scripted) : event(std::move(scripted)) {}  // NOLINT
  KeyEvent event;
  int rows = 0, cols = 0;
};
// The window takes a new size: the screen is resized, then the viewer is told.
ScriptedInput ResizeTo(int rows, int cols);

class HeadlessPorts final : public Keyboard,
                            public Console,
                            public Speaker,
                            public Printer,
                            public PosixFiles,
                            public ProgramEnd {
 public:
  // A screen of the given size.
  HeadlessPorts(int rows = 25, int cols = 80, bool monochrome = false);
  ~HeadlessPorts() override;
  HeadlessPorts(const HeadlessPorts&) = delete;
  HeadlessPorts& operator=(const HeadlessPorts&) = delete;

  Ports AsPorts() { return Ports{*this, display_, *this, *this, *this, *this, *this}; }

  // What the run is given.
  std::deque<ScriptedInput> keys;
  std::string programPath;
  std::string programStartName;
  // Called each time the viewer asks for a key, before the key is taken from the script.
  std::function<void()> onKeyRequest;

  // What the run did.
  struct Tone {
    int hertz;
    int milliseconds;
  };
  ScreenModel screen;
  std::vector<Tone> tones;
  std::string directConsole;         // console text on the screen service's own route
  std::string systemConsole;         // console text through the system's ordinary output ("/B")
  std::vector<ScreenModel> screens;  // the screen each time a key was asked for
  int keysFlushed = 0;
  bool restored = false;
  int presents = 0;
  std::vector<ScrollEvent> scrolls;  // every window scroll the screen model did
  // All that went to the standard output (print to the empty name, the run-time error report).
  std::string StandardOutputText() const;

  KeyEvent ReadKey() override;
  void FlushKeyboard() override;
  void WriteConsole(std::string_view text, bool direct) override;
  void WriteStandardOutput(std::string_view bytes) override;
  void ToneOn(int hertz) override;
  void ToneOff() override {}
  void Pause(int milliseconds) override;
  Owned<ByteSink> OpenTextOutput(std::string_view name) override;
  std::string ProgramPath() override { return programPath; }
  std::string ProgramStartName() override { return programStartName; }
  [[noreturn]] void EndProgram(int exitCode) override { throw ProgramEnded{exitCode}; }

 private:
  void Present();

  ModelDisplay display_;
  int stdoutFd_;
};

// Runs the viewer on the session to its end; returns the exit code the end was given.
int RunToEnd(Session& session, std::string_view commandTail);

// While it lives, a run-time error raised outside a viewer run is thrown as the RuntimeError, for
// the test to catch.
class RuntimeErrorsThrown final : public RuntimeErrorEnd {
 public:
  [[noreturn]] void EndWithRuntimeError(const RuntimeError& error) override { throw error; }

 private:
  RuntimeErrorEndScope scope_{*this};
};

}  // namespace selfdoc
