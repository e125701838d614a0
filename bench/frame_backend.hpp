// Ports for timing whole runs of the viewer in-process: the keys come from a script, and every
// present is turned into terminal bytes by the real renderer and counted, not written anywhere.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "headless_ports.hpp"
#include "terminal/renderer.hpp"
#include "viewer/ports.hpp"

namespace selfdoc::bench {

// Keys in deliveries: the keys of one delivery arrive together, so that, as on a terminal, the
// screen is presented only once all of them are read.
using Deliveries = std::vector<std::vector<KeyWord>>;
// Each key a delivery of its own, as keys typed one at a time.
Deliveries OneAtATime(const std::vector<KeyWord>& keys);

class FrameBackend final : public Keyboard, public Display {
 public:
  // Terminal bytes as a colour terminal with UTF-8 glyphs is sent them.
  FrameBackend(std::string programPath, Deliveries deliveries);

  Ports AsPorts();

  // The bytes of the frame presented before each delivery was read: entry 0 is the first page,
  // entry i what delivery i - 1 changed.
  std::vector<std::size_t> framesBeforeDelivery;
  std::size_t totalBytes = 0;

  std::optional<KeyEvent> PollKey() override;
  void WaitForInput() override;
  void FlushKeyboard() override {}
  void Present(const ScreenModel& screen) override;
  void Restore() override {}

 private:
  HeadlessPorts others_;  // console, speaker, printer, files and the end
  Deliveries deliveries_;
  std::size_t nextDelivery_ = 0;
  std::size_t nextKey_ = 0;  // in the delivery being read
  std::size_t lastFrame_ = 0;  // the bytes of the last present
  TerminalRenderer renderer_{TerminalCaps{.utf8 = true, .truecolor = false}};
};

}  // namespace selfdoc::bench
