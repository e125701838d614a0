// The viewer's ports on Linux: the controlling terminal, the file system, the spooler.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/model_display.hpp"
#include "app/posix_files.hpp"
#include "posix/program_path.hpp"
#include "posix/terminal.hpp"
#include "viewer/ports.hpp"

namespace selfdoc {

class PosixPorts final : public Keyboard,
                         public Console,
                         public Speaker,
                         public Printer,
                         public PosixFiles,
                         public ProgramEnd {
 public:
  // `argv0`: the name main was started by, one of the ways to the program's own file.
  PosixPorts(PosixTerminal& terminal, std::string argv0);

  Ports AsPorts() { return Ports{*this, display_, *this, *this, *this, *this, *this}; }

  KeyEvent ReadKey() override { return terminal_.ReadKey(); }
  void FlushKeyboard() override { terminal_.FlushKeyboard(); }

  void WriteConsole(std::string_view text, bool direct) override { terminal_.WriteConsole(text, direct); }
  void WriteStandardOutput(std::string_view bytes) override;

  void ToneOn(int) override { terminal_.Bell(); }
  void ToneOff() override {}
  void Pause(int milliseconds) override { PauseMilliseconds(milliseconds); }

  Owned<ByteSink> OpenTextOutput(std::string_view name) override;

  std::string ProgramPath() override { return Location().path; }
  std::string ProgramStartName() override { return Location().nameTried; }

  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }

 private:
  const ProgramLocation& Location();

  PosixTerminal& terminal_;
  ModelDisplay display_;
  std::string argv0_;
  std::optional<ProgramLocation> location_;  // found on first use
};

}  // namespace selfdoc
