// The viewer's ports on Linux: the controlling terminal, the file system, the spooler.
#pragma once

#include "app/model_display.hpp"
#include "posix/terminal.hpp"
#include "viewer/ports.hpp"

namespace selfdoc {

class PosixPorts final : public Keyboard, public Console, public Speaker, public Printer, public ProgramFiles {
 public:
  explicit PosixPorts(PosixTerminal& terminal);

  Ports AsPorts() { return Ports{*this, display_, *this, *this, *this, *this}; }

  KeyEvent ReadKey() override { return terminal_.ReadKey(); }
  void FlushKeyboard() override { terminal_.FlushKeyboard(); }

  void WriteConsole(std::string_view text, bool direct) override { terminal_.WriteConsole(text, direct); }
  void WriteStandardOutput(std::string_view bytes) override;

  void ToneOn(int) override { terminal_.Bell(); }
  void ToneOff() override {}
  void Pause(int milliseconds) override { PauseMilliseconds(milliseconds); }

  std::unique_ptr<ByteSink> OpenTextOutput(std::string_view name) override;

  std::string ProgramPath() override;
  bool FileIsPresent(const std::string& name) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override;
  MemoryBlock AllocateLargeBlock(std::size_t size) override;

 private:
  PosixTerminal& terminal_;
  ModelDisplay display_;
};

}  // namespace selfdoc
