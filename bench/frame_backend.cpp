#include "frame_backend.hpp"

#include <stdexcept>

namespace selfdoc::bench {

FrameBackend::FrameBackend(int rows, int cols, std::string programPath, std::vector<KeyWord> keys)
    : others_(rows, cols, false),
      keys_(std::move(keys)),
      display_(others_.screen, [this] { PresentFrame(); }, [] {}) {
  others_.programPath = std::move(programPath);
}

Ports FrameBackend::AsPorts() {
  const Ports headless = others_.AsPorts();
  return Ports{*this, display_, headless.console, headless.speaker, headless.printer, headless.files};
}

KeyWord FrameBackend::ReadKey() {
  framesBeforeKey.push_back(PresentFrame());
  if (nextKey_ == keys_.size()) throw std::logic_error("the viewer asked for a key after the script ended");
  return keys_[nextKey_++];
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
