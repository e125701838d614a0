// The key that a key event of the Windows console (ReadConsoleInputW) stands for: a PC key word
// (scan code in the high byte, character in the low byte) with the same words as on a terminal,
// or a character typed as text. Pure: the event's fields come in as plain numbers, so that the
// rules can be tested anywhere.
#pragma once

#include <cstdint>
#include <optional>

#include "base/keys.hpp"

namespace selfdoc {

// The fields of a KEY_EVENT_RECORD that the key word depends on.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t virtualKey = 0;     // wVirtualKeyCode
  uint16_t scanCode = 0;       // wVirtualScanCode
  char16_t character = 0;      // uChar.UnicodeChar
  uint32_t controlState = 0;   // dwControlKeyState
};

// The key of one key event, or nothing for an event that is no key of its own: a release, a
// modifier key alone, an Alt+keypad digit of a character being composed, a C1 control. Letters,
// digits and the other printable ASCII characters are keys with the US-layout scan code of their
// character, whatever the keyboard's layout, and so are the control characters of Ctrl with a
// letter; other characters are text (a surrogate of a character beyond the Basic Multilingual
// Plane is a half, which ConsoleEvents puts together).
// The other keys take their word from the virtual key, not from the character or the scan code
// the console gives: Esc is 0x011B also where its character is left out. Alt (either one, but not
// AltGr, which types characters) gives the scan code with character 0, and keys::Unknown with a
// navigation or function key; Ctrl with a navigation or function key gives the PC's word for the
// pair; the keypad's digits keep the keypad's scan codes. An event with neither a known virtual
// key, a scan code nor a character is keys::Unknown.
std::optional<KeyEvent> KeyOfEvent(const ConsoleKeyEvent& event);

}  // namespace selfdoc
