// Ports for timing whole runs of the viewer in-process: the keys come from a script, and every
// present is turned into terminal bytes by the real renderer and counted, not written anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/model_display.hpp"
#include "headless_ports.hpp"
#include "terminal/renderer.hpp"
#include "viewer/ports.hpp"

namespace selfdoc::bench {

class FrameBackend final : public Keyboard {
 public:
  // A screen of rows x cols (colour, UTF-8 glyphs).
  FrameBackend(int rows, int cols, std::string programPath, std::vector<KeyWord> keys);

  Ports AsPorts();

  // The bytes of the frame presented before each key was read: entry 0 is the first page, entry
  // i what key i - 1 changed.
  std::vector<std::size_t> framesBeforeKey;
  std::size_t totalBytes = 0;

  KeyWord ReadKey() override;
  void FlushKeyboard() override {}

 private:
  std::size_t PresentFrame();

  HeadlessPorts others_;  // console, speaker, printer and files
  std::vector<KeyWord> keys_;
  std::size_t nextKey_ = 0;
  TerminalRenderer renderer_{TerminalCaps{.utf8 = true, .truecolor = false}};
  ModelDisplay display_;
};

}  // namespace selfdoc::bench
