// The viewer's events from the input records of the Windows console, in the order they came: the
// keys of key records, and the window's new size from a WINDOW_BUFFER_SIZE_EVENT, as SIGWINCH
// gives it on a terminal. Pure, like console_keys: the records come in as plain numbers.
#pragma once

#include <deque>
#include <optional>

#include "base/keys.hpp"
#include "windows/console_keys.hpp"

namespace selfdoc {

struct ScreenSize {
  int rows = 0, cols = 0;
};

// The screen for a console window of `windowRows` by `windowCols`: its size within the screen's
// limits (a window shrunk below the least screen shows the rows it has).
ScreenSize ScreenSizeOfWindow(int windowRows, int windowCols);

class ConsoleEvents {
 public:
  explicit ConsoleEvents(ScreenSize screen) : screen_(screen) {}

  // A key record: its key (KeyOfEvent), as often as the record repeats it.
  void AddKey(const ConsoleKeyEvent& key, int repeatCount);
  // A window size record, with the size the window now has: a Resize event when the screen's size
  // changes with it.
  void AddWindowSize(int windowRows, int windowCols);
  // The next event, when there is one.
  std::optional<KeyEvent> Next();
  // Takes the first Esc out of the events; true when there was one (it stopped a print, and ends
  // nothing else).
  bool TakeEsc();
  void Clear() { events_.clear(); }

 private:
  ScreenSize screen_;  // as last given to the viewer
  std::deque<KeyEvent> events_;
  char16_t highSurrogate_ = 0;  // the first half of a character whose second is to come
};

}  // namespace selfdoc
