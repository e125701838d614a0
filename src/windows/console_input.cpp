#include "windows/console_input.hpp"

#include <algorithm>

#include "base/limits.hpp"

namespace selfdoc {

ScreenSize ScreenSizeOfWindow(int windowRows, int windowCols) {
  return {std::clamp(windowRows, limits::MinScreenRows, limits::MaxScreenRows),
          std::clamp(windowCols, 1, limits::MaxScreenCols)};
}

void ConsoleEvents::AddKey(const ConsoleKeyEvent& key, int repeatCount) {
  if (const std::optional<KeyEvent> event = KeyOfEvent(key)) {
    events_.insert(events_.end(), static_cast<std::size_t>(std::max(repeatCount, 1)), *event);
  }
}

void ConsoleEvents::AddWindowSize(int windowRows, int windowCols) {
  const ScreenSize size = ScreenSizeOfWindow(windowRows, windowCols);
  if (size.rows == screen_.rows && size.cols == screen_.cols) return;
  screen_ = size;
  events_.push_back(KeyEvent::Resized(size.rows, size.cols));
}

std::optional<KeyEvent> ConsoleEvents::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

bool ConsoleEvents::TakeEsc() {
  const auto esc = std::find_if(events_.begin(), events_.end(), [](const KeyEvent& event) {
    return event.kind == KeyEvent::Kind::Key && event.word == keys::Esc;
  });
  if (esc == events_.end()) return false;
  events_.erase(esc);
  return true;
}

}  // namespace selfdoc
