#include "frame_backend.hpp"

#include <stdexcept>

#include "platform/screen.hpp"

namespace selfdoc::bench {

FrameBackend::FrameBackend(int rows, int cols, std::string programPath, std::vector<KeyWord> keys)
    : programPath_(std::move(programPath)), keys_(std::move(keys)) {
  Screen().Reset(rows, cols, false);
}

KeyWord FrameBackend::ReadKey() {
  framesBeforeKey.push_back(PresentFrame());
  if (nextKey_ == keys_.size()) throw std::logic_error("the viewer asked for a key after the script ended");
  return keys_[nextKey_++];
}

void FrameBackend::Present() { PresentFrame(); }

std::size_t FrameBackend::PresentFrame() {
  ScreenModel& screen = Screen();
  if (!screen.drawn) return 0;
  const std::size_t bytes = renderer_.Render(screen).size();
  screen.scrolls.clear();
  totalBytes += bytes;
  return bytes;
}

}  // namespace selfdoc::bench
