#include "windows/console_input.hpp"

#include <algorithm>
#include <utility>

#include "base/limits.hpp"

namespace selfdoc {

ScreenSize ScreenSizeOfWindow(int windowRows, int windowCols) {
  return {std::clamp(windowRows, limits::MinScreenRows, limits::MaxScreenRows),
          std::clamp(windowCols, 1, limits::MaxScreenCols)};
}

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// A character beyond the Basic Multilingual Plane comes as two key events, its surrogates: the
// first is kept until the second comes; a surrogate without its other half is dropped, and their
// releases type nothing.
void ConsoleEvents::AddKey(const ConsoleKeyEvent& key, int repeatCount) {
  const char16_t unit = key.character;
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
    if (!key.keyDown) return;
    const char16_t high = std::exchange(highSurrogate_, IsHighSurrogate(unit) ? unit : 0);
    if (IsLowSurrogate(unit) && high != 0) {
      events_.push_back(KeyEvent::Typed(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00)));
    }
    return;
  }
  highSurrogate_ = 0;
  if (const std::optional<KeyEvent> event = KeyOfEvent(key)) {
    for (int i = 0; i < std::max(repeatCount, 1); ++i) events_.push_back(*event);
  }
}

void ConsoleEvents::AddWindowSize(int windowRows, int windowCols) {
  const ScreenSize size = ScreenSizeOfWindow(windowRows, windowCols);
  // Compared after clamping: a window that grows further beyond the largest screen queues nothing.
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
  // Keys queued before the Esc, and a second Esc, stay for Next.
  const auto esc = std::find_if(events_.begin(), events_.end(), [](const KeyEvent& event) {
    return event.kind == KeyEvent::Kind::Key && event.word == keys::Esc;
  });
  if (esc == events_.end()) return false;
  events_.erase(esc);
  return true;
}

}  // namespace selfdoc
