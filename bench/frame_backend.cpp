#include "frame_backend.hpp"

#include <stdexcept>

namespace selfdoc::bench {

Deliveries OneAtATime(const std::vector<KeyWord>& keys) {
  Deliveries deliveries;
  for (const KeyWord key : keys) deliveries.push_back({key});
  return deliveries;
}

FrameBackend::FrameBackend(int rows, int cols, std::string programPath, Deliveries deliveries)
    : others_(rows, cols, false),
      deliveries_(std::move(deliveries)),
      display_(others_.screen, [this] { PresentFrame(); }, [] {}) {
  others_.programPath = std::move(programPath);
}

Ports FrameBackend::AsPorts() {
  const Ports headless = others_.AsPorts();
  return Ports{*this, display_, headless.console, headless.speaker, headless.printer, headless.files, headless.end};
}

KeyEvent FrameBackend::ReadKey() {
  while (nextDelivery_ == 0 || nextKey_ == deliveries_[nextDelivery_ - 1].size()) {
    // Nothing left of the last delivery: the screen is presented, then the next one arrives.
    framesBeforeDelivery.push_back(PresentFrame());
    if (nextDelivery_ == deliveries_.size()) throw std::logic_error("the viewer asked for a key after the script ended");
    ++nextDelivery_;
    nextKey_ = 0;
  }
  return KeyEvent::Pressed(deliveries_[nextDelivery_ - 1][nextKey_++]);
}

std::size_t FrameBackend::PresentFrame() {
  ScreenModel& screen = others_.screen;
  if (!screen.drawn) return 0;
  const std::size_t bytes = renderer_.Render(screen).size();
  screen.scrolls.clear();
  totalBytes += bytes;
  return bytes;
}

}  // namespace selfdoc::bench
