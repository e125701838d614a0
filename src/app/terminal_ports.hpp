// The viewer's ports on a real run. Keys, the display, the console and the speaker are the
// platform's terminal: PosixTerminal and WindowsConsole serve them with the same surface. The
// printer and the program's files are the platform's `System` (PosixSystem, WindowsSystem). The
// end of the program is the C library's exit.
#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

#include "viewer/run.hpp"
#include "viewer/ports.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

template <class Terminal, class System>
class TerminalPorts final : public Keyboard, public Display, public Console, public Speaker, public ProgramEnd {
 public:
  TerminalPorts(Terminal& terminal, System& system) : terminal_(terminal), system_(system) {}

  Ports AsPorts() { return Ports{*this, *this, *this, *this, system_, system_, *this}; }

  std::optional<KeyEvent> PollKey() override { return terminal_.PollKey(); }
  void WaitForInput() override { terminal_.WaitForInput(); }
  void FlushKeyboard() override { terminal_.FlushKeyboard(); }

  void Present(const ScreenModel& screen) override { terminal_.Present(screen); }
  void Restore() override { terminal_.Restore(); }

  void WriteConsole(std::string_view text, bool direct) override { terminal_.WriteConsole(text, direct); }
  void WriteStandardOutput(std::string_view bytes) override { terminal_.WriteStandardOutput(bytes); }

  // The tone is the terminal's bell, which has its own length.
  void ToneOn(int, int) override { terminal_.Bell(); }

  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }

 private:
  Terminal& terminal_;
  System& system_;
};

// A whole run of the viewer on an opened terminal, to the end of the program.
template <class Terminal, class System>
[[noreturn]] void RunViewerOn(Terminal& terminal, System& system, std::string_view commandTail) {
  TerminalPorts<Terminal, System> ports(terminal, system);
  Session session(ports.AsPorts(), terminal.NewScreen());
  RunViewer(session, commandTail);
}

}  // namespace selfdoc
