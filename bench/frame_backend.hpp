// A backend for timing whole runs of the viewer in-process: the keys come from a script, and every
// present is turned into terminal bytes by the real renderer and counted, not written anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/terminal_renderer.hpp"

namespace selfdoc::bench {

class FrameBackend : public Backend {
 public:
  // Resets the screen model to rows x cols (colour, UTF-8 glyphs).
  FrameBackend(int rows, int cols, std::string programPath, std::vector<KeyWord> keys);

  // The bytes of the frame presented before each key was read: entry 0 is the first page, entry
  // i what key i - 1 changed.
  std::vector<std::size_t> framesBeforeKey;
  std::size_t totalBytes = 0;

  KeyWord ReadKey() override;
  void Present() override;
  void ToneOn(int) override {}
  void ToneOff() override {}
  void Pause(int) override {}
  void WriteConsole(std::string_view, bool) override {}
  void FlushKeyboard() override {}
  std::string ProgramPath() override { return programPath_; }
  int StandardOutputFd() override { return 2; }  // a run-time error report shows on the bench's stderr
  bool StandardOutputIsScreen() override { return false; }
  void ScreenWrittenOver() override { renderer_.Invalidate(); }
  void Restore() override {}

 private:
  std::size_t PresentFrame();

  std::string programPath_;
  std::vector<KeyWord> keys_;
  std::size_t nextKey_ = 0;
  TerminalRenderer renderer_{TerminalCaps{.utf8 = true, .truecolor = false}};
};

}  // namespace selfdoc::bench
