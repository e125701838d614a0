// The backend of a real run: the controlling terminal in raw mode, shown from the screen model,
// with the keyboard decoded from its bytes, the bell for the tone, and the terminal put back as it
// was on every way out, signals included.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/terminal_renderer.hpp"
#include "posix/program_path.hpp"

namespace selfdoc {

class TerminalBackend : public Backend {
 public:
  // `argv0`: the name main was started by, one of the ways to the program's own file.
  explicit TerminalBackend(std::string argv0) : argv0_(std::move(argv0)) {}
  ~TerminalBackend() override;

  // Takes over the controlling terminal and sizes the screen model from it. On failure returns
  // the message to show (no terminal, one that cannot place its cursor, one too small).
  std::optional<std::string> Open();

  KeyWord ReadKey() override;
  void Present() override;
  void ToneOn(int hertz) override;
  void ToneOff() override {}
  void Pause(int milliseconds) override;
  void WriteConsole(std::string_view text, bool direct) override;
  void FlushKeyboard() override;
  std::string ProgramPath() override;
  std::string ProgramStartName() override;
  int StandardOutputFd() override { return 1; }
  bool StandardOutputIsScreen() override;
  void ScreenWrittenOver() override { renderer_.Invalidate(); }
  void Restore() override;

 private:
  std::optional<KeyWord> DecodePending(bool moreMayFollow);
  bool WaitForInput(int timeoutMs);
  void HandleSignalWakeUp();
  void WriteToTerminal(std::string_view bytes);
  const ProgramLocation& Location();

  int tty_ = -1;
  TerminalRenderer renderer_{TerminalCaps{}};
  bool utf8_ = true;
  std::vector<uint8_t> pending_;  // bytes read and not yet decoded
  bool restored_ = false;
  std::string argv0_;
  std::optional<ProgramLocation> location_;  // found on first use
};

}  // namespace selfdoc
