// The viewer's ports without a terminal: the keys come from a script, and the screen, the tones,
// the console text and the standard output are kept for inspection; the end of the program is an
// exception that the run's caller catches (RunToEnd). Used by tests, benchmarks and fuzz targets.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "base/runtime_error.hpp"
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

// One entry of the keyboard's script: a key, or any other event.
struct ScriptedInput {
  ScriptedInput(KeyWord key) : event(KeyEvent::Pressed(key)) {}  // NOLINT: a key is an entry
  ScriptedInput(KeyEvent scripted) : event(std::move(scripted)) {}  // NOLINT
  KeyEvent event;
  bool arrivesWithNext = false;  // the next entry is there as soon as this one is
};
// The window takes a new size.
ScriptedInput ResizeTo(int rows, int cols);
// Keys that arrive together, as a paste that the terminal does not mark gives them: the viewer
// finds all of them waiting at once.
std::vector<ScriptedInput> ArrivingTogether(const std::vector<KeyWord>& keys);

// Each scripted event arrives on its own, once the viewer has presented its screen and waits
// (unless it arrives with the one before).
class HeadlessPorts final : public Keyboard,
                            public Display,
                            public Console,
                            public Speaker,
                            public Printer,
                            public ProgramFiles,
                            public ProgramEnd {
 public:
  HeadlessPorts();
  ~HeadlessPorts() override;
  HeadlessPorts(const HeadlessPorts&) = delete;
  HeadlessPorts& operator=(const HeadlessPorts&) = delete;

  Ports AsPorts() { return Ports{*this, *this, *this, *this, *this, *this, *this}; }

  // What the run is given.
  std::deque<ScriptedInput> keys;
  std::string programPath;
  std::string programStartName;
  // Called each time the viewer waits for a key, before the key is taken from the script.
  std::function<void()> onKeyRequest;

  // What the run did.
  struct Tone {
    int hertz;
    int milliseconds;
  };
  ScreenModel screen;  // as last presented
  std::vector<Tone> tones;
  std::string directConsole;         // console text on the screen service's own route
  std::string systemConsole;         // console text through the system's ordinary output ("/B")
  std::vector<ScreenModel> screens;  // the screen as presented each time a key was waited for
  int keysFlushed = 0;
  bool restored = false;
  std::vector<ScrollEvent> scrolls;  // every window scroll presented
  // All that went to the standard output (print to the empty name, the run-time error report).
  std::string StandardOutputText() const;
  // The standard output becomes the file `path`, opened for appending, as `>> path` opens it.
  void AppendStandardOutputTo(const std::string& path);

  std::optional<KeyEvent> PollKey() override;
  void WaitForInput() override;
  void FlushKeyboard() override;
  void Present(const ScreenModel& presented) override;
  void Restore() override { restored = true; }
  void WriteConsole(std::string_view text, bool direct) override;
  void WriteStandardOutput(std::string_view bytes) override;
  void ToneOn(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
  Owned<ByteSink> OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) override;
  std::string ProgramPath() override { return programPath; }
  std::string ProgramStartName() override { return programStartName; }
  bool FileIsPresent(const std::string& name) override;
  Owned<ByteSource> OpenForReading(const std::string& name) override;
  MemoryBlock AllocateLargeBlock(std::size_t size) override;
  [[noreturn]] void EndProgram(int exitCode) override { throw ProgramEnded{exitCode}; }

 private:
  bool keyArrived_ = false;  // the first scripted event has arrived and is not read yet
  int stdoutFd_;
};

// A session on headless ports, for the viewer's procedures called one at a time.
struct HeadlessSession {
  explicit HeadlessSession(int rows = 25, int cols = 80) : session(ports.AsPorts(), ScreenModel(rows, cols, false)) {}
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  HeadlessPorts ports;
  Session session;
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
