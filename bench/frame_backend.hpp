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

// Keys in deliveries: the keys of one delivery arrive together, so that, as on a terminal, the
// screen is presented only once all of them are read.
using Deliveries = std::vector<std::vector<KeyWord>>;
// Each key a delivery of its own, as keys typed one at a time.
Deliveries OneAtATime(const std::vector<KeyWord>& keys);

class FrameBackend final : public Keyboard {
 public:
  // A screen of rows x cols (colour, UTF-8 glyphs).
  FrameBackend(int rows, int cols, std::string programPath, Deliveries deliveries);

  Ports AsPorts();

  // The bytes of the frame presented before each delivery was read: entry 0 is the first page,
  // entry i what delivery i - 1 changed.
  std::vector<std::size_t> framesBeforeDelivery;
  std::size_t totalBytes = 0;

  KeyEvent ReadKey() override;
  void FlushKeyboard() override {}

 private:
  std::size_t PresentFrame();

  HeadlessPorts others_;  // console, speaker, printer, files and the end
  Deliveries deliveries_;
  std::size_t nextDelivery_ = 0;
  std::size_t nextKey_ = 0;  // in the delivery being read
  TerminalRenderer renderer_{TerminalCaps{.utf8 = true, .truecolor = false}};
  ModelDisplay display_;
};

}  // namespace selfdoc::bench
