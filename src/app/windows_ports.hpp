// The viewer's ports on Windows: the console, the file system, the print spooler.
#pragma once

#include <cstdlib>
#include <string>

#include "app/model_display.hpp"
#include "viewer/ports.hpp"
#include "windows/console.hpp"

namespace selfdoc {

class WindowsPorts final : public Keyboard,
                           public Console,
                           public Speaker,
                           public Printer,
                           public ProgramFiles,
                           public ProgramEnd {
 public:
  // `startName`: the program's name as the command line gives it, for the message that says its
  // file cannot be found.
  WindowsPorts(WindowsConsole& console, std::string startName);

  Ports AsPorts() { return Ports{*this, display_, *this, *this, *this, *this, *this}; }

  KeyEvent ReadKey() override { return console_.ReadKey(); }
  void FlushKeyboard() override { console_.FlushKeyboard(); }

  void WriteConsole(std::string_view text, bool direct) override { console_.WriteConsole(text, direct); }
  void WriteStandardOutput(std::string_view bytes) override;

  void ToneOn(int) override { console_.Bell(); }
  void ToneOff() override {}
  void Pause(int milliseconds) override { PauseMilliseconds(milliseconds); }

  Owned<ByteSink> OpenTextOutput(std::string_view name) override;

  std::string ProgramPath() override;
  std::string ProgramStartName() override { return startName_; }
  bool FileIsPresent(const std::string& name) override;
  Owned<ByteSource> OpenForReading(const std::string& name) override;
  MemoryBlock AllocateLargeBlock(std::size_t size) override;

  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }

 private:
  WindowsConsole& console_;
  ModelDisplay display_;
  std::string startName_;
};

}  // namespace selfdoc
