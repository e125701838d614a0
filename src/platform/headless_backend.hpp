// A backend without a terminal: the keys come from a script, and the screen, the tones, the
// console text and the standard output are kept for inspection. Used by the tests and benchmarks.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/screen.hpp"

namespace selfdoc {

// Thrown when the viewer asks for a key after the script has run out.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the viewer asked for a key after the script ended") {}
};

class HeadlessBackend : public Backend {
 public:
  // Resets the screen model to the given size.
  HeadlessBackend(int rows = 25, int cols = 80, bool monochrome = false);
  ~HeadlessBackend() override;

  // What the run is given.
  std::deque<KeyWord> keys;
  std::string programPath;
  std::string programStartName;
  // Called each time the viewer asks for a key, before the key is taken from the script.
  std::function<void()> onKeyRequest;

  // What the run did.
  struct Tone {
    int hertz;
    int milliseconds;
  };
  std::vector<Tone> tones;
  std::string directConsole;   // console text on the screen service's own route
  std::string systemConsole;   // console text through the system's ordinary output ("/B")
  std::vector<ScreenModel> screens;  // the screen each time a key was asked for
  int keysFlushed = 0;
  bool restored = false;
  int presents = 0;
  std::vector<ScrollEvent> scrolls;  // every window scroll the screen model did
  // All that went to the standard output (print to the empty name, the run-time error report).
  std::string StandardOutputText() const;

  KeyWord ReadKey() override;
  void Present() override;
  void ToneOn(int hertz) override;
  void ToneOff() override {}
  void Pause(int milliseconds) override;
  void WriteConsole(std::string_view text, bool direct) override;
  void FlushKeyboard() override;
  std::string ProgramPath() override { return programPath; }
  std::string ProgramStartName() override { return programStartName; }
  int StandardOutputFd() override { return stdoutFd_; }
  bool StandardOutputIsScreen() override { return false; }
  void ScreenWrittenOver() override {}
  void Restore() override { restored = true; }

 private:
  int stdoutFd_;
};

}  // namespace selfdoc
