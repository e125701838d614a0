/*
 * Feeds a scripted run: PollKey hands out the keys of the current delivery until none is left, and
 * WaitForInput then files the last frame's size and opens the next delivery.
 */
#include "frame_backend.hpp"

#include <stdexcept>

namespace selfdoc::bench {

Deliveries OneAtATime(const std::vector<KeyWord>& keys) {
  Deliveries deliveries;
  for (const KeyWord key : keys) deliveries.push_back({key});
  return deliveries;
}

FrameBackend::FrameBackend(std::string programPath, Deliveries deliveries) : deliveries_(std::move(deliveries)) {
  others_.programPath = std::move(programPath);
}

Ports FrameBackend::AsPorts() {
  // The keyboard and display ports refer to this object, so it must outlive the session that uses
  // them.
  const Ports headless = others_.AsPorts();
  return Ports{*this, *this, headless.console, headless.speaker, headless.printer, headless.files, headless.end};
}

std::optional<KeyEvent> FrameBackend::PollKey() {
  // nextDelivery_ counts the deliveries opened, so the current one is at nextDelivery_ - 1;
  // testing for 0 first keeps that index from wrapping.
  if (nextDelivery_ == 0 || nextKey_ == deliveries_[nextDelivery_ - 1].size()) return std::nullopt;
  return KeyEvent::Pressed(deliveries_[nextDelivery_ - 1][nextKey_++]);
}

// Nothing left of the last delivery, and the screen presented: the next one arrives.
void FrameBackend::WaitForInput() {
  framesBeforeDelivery.push_back(lastFrame_);
  if (nextDelivery_ == deliveries_.size()) throw std::logic_error("the viewer asked for a key after the script ended");
  ++nextDelivery_;
  nextKey_ = 0;
}

void FrameBackend::Present(const ScreenModel& screen) {
  // A later present before the same wait replaces this size, while totalBytes keeps both.
  lastFrame_ = screen.drawn ? renderer_.Render(screen).size() : 0;
  totalBytes += lastFrame_;
}

}  // namespace selfdoc::bench
