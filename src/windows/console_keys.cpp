#include "windows/console_keys.hpp"

#include "text/cp437.hpp"

namespace selfdoc {
namespace {

// dwControlKeyState bits.
constexpr uint32_t RightAltPressed = 0x0001;
constexpr uint32_t LeftAltPressed = 0x0002;
constexpr uint32_t RightCtrlPressed = 0x0004;
constexpr uint32_t LeftCtrlPressed = 0x0008;
constexpr uint32_t EnhancedKey = 0x0100;  // the grey keys, not the keypad's

// Virtual keys that only modify others, or toggle a lock.
bool IsModifierKey(uint16_t virtualKey) {
  switch (virtualKey) {
    case 0x10: case 0x11: case 0x12:  // VK_SHIFT, VK_CONTROL, VK_MENU
    case 0x14: case 0x90: case 0x91:  // VK_CAPITAL, VK_NUMLOCK, VK_SCROLL
    case 0x5B: case 0x5C:             // VK_LWIN, VK_RWIN
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5:  // left and right Shift, Ctrl, Alt
      return true;
    default:
      return false;
  }
}
constexpr uint16_t VirtualKeyAlt = 0x12;  // VK_MENU

// The keypad's digit keys (Home 71 ... Del 83 when Num Lock is off).
bool IsKeypadKey(const ConsoleKeyEvent& event) {
  return !(event.controlState & EnhancedKey) && event.scanCode >= scan::Home && event.scanCode <= ScanCode(keys::Del);
}

// The navigation and function keys: the console's scan code, the PC's scan code alone (F11 and
// F12 have other numbers there) and with Ctrl.
struct NamedKey {
  uint8_t scanCode, plain, ctrl;
};
constexpr uint8_t F1 = ScanCode(keys::F1);
constexpr NamedKey NamedKeys[] = {
    {scan::Up, scan::Up, 0x8D},
    {scan::Down, scan::Down, 0x91},
    {scan::Left, scan::Left, ScanCode(keys::CtrlLeft)},
    {scan::Right, scan::Right, ScanCode(keys::CtrlRight)},
    {scan::Home, scan::Home, ScanCode(keys::CtrlHome)},
    {scan::End, scan::End, ScanCode(keys::CtrlEnd)},
    {scan::PgUp, scan::PgUp, ScanCode(keys::CtrlPgUp)},
    {scan::PgDn, scan::PgDn, ScanCode(keys::CtrlPgDn)},
    {ScanCode(keys::Ins), ScanCode(keys::Ins), 0x92},
    {ScanCode(keys::Del), ScanCode(keys::Del), 0x93},
    {ScanCode(keys::Keypad5), ScanCode(keys::Keypad5), 0x8F},
    // F1-F10 are 59-68 (Ctrl 94-103); the console's F11 and F12 are the PC's 0x85 and 0x86.
    {F1, F1, F1 + 35}, {F1 + 1, F1 + 1, F1 + 36}, {F1 + 2, F1 + 2, F1 + 37}, {F1 + 3, F1 + 3, F1 + 38},
    {F1 + 4, F1 + 4, F1 + 39}, {F1 + 5, F1 + 5, F1 + 40}, {F1 + 6, F1 + 6, F1 + 41}, {F1 + 7, F1 + 7, F1 + 42},
    {F1 + 8, F1 + 8, F1 + 43}, {F1 + 9, F1 + 9, F1 + 44}, {0x57, 0x85, 0x89}, {0x58, 0x86, 0x8A},
};

const NamedKey* FindNamedKey(uint8_t scanCode) {
  for (const NamedKey& key : NamedKeys) {
    if (key.scanCode == scanCode) return &key;
  }
  return nullptr;
}

std::optional<KeyEvent> TypedCharacter(char16_t character, uint8_t scanCode) {
  if (character < 0x80) {
    const auto ascii = static_cast<uint8_t>(character);
    if (ascii >= 0x20 && ascii < 0x7F) return KeyEvent::Pressed(MakeKey(ScanCodeOfAscii(ascii), ascii));
    return KeyEvent::Pressed(MakeKey(scanCode, ascii));  // Enter, Esc, Tab, Backspace, Ctrl with a letter
  }
  if (const std::optional<uint8_t> byte = Cp437FromCodePoint(character)) return KeyEvent::Typed(*byte);
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> KeyOfEvent(const ConsoleKeyEvent& event) {
  const auto scanCode = static_cast<uint8_t>(event.scanCode);
  // A character composed with Alt and the keypad comes with the release of Alt.
  if (!event.keyDown) {
    if (event.virtualKey == VirtualKeyAlt && event.character != 0) return TypedCharacter(event.character, 0);
    return std::nullopt;
  }
  if (event.character == 0 && IsModifierKey(event.virtualKey)) return std::nullopt;

  const bool ctrl = event.controlState & (LeftCtrlPressed | RightCtrlPressed);
  const bool altGr = (event.controlState & RightAltPressed) && (event.controlState & LeftCtrlPressed) &&
                     event.character != 0;
  const bool alt = (event.controlState & (LeftAltPressed | RightAltPressed)) && !altGr;
  const NamedKey* named = event.character == 0 ? FindNamedKey(scanCode) : nullptr;
  if (alt) {
    if (IsKeypadKey(event)) return std::nullopt;  // a digit of an Alt+keypad character
    if (event.character >= 0x20 && event.character < 0x7F) {
      return KeyEvent::Pressed(MakeKey(ScanCodeOfAscii(static_cast<uint8_t>(event.character)), 0));
    }
    // Alt with a navigation or function key has PC words that nothing is bound to.
    return KeyEvent::Pressed(scanCode != 0 && named == nullptr ? MakeKey(scanCode, 0) : keys::Unknown);
  }
  if (event.character != 0) return TypedCharacter(event.character, scanCode);
  if (named != nullptr) return KeyEvent::Pressed(MakeKey(ctrl ? named->ctrl : named->plain, 0));
  return KeyEvent::Pressed(scanCode != 0 ? MakeKey(scanCode, 0) : keys::Unknown);
}

}  // namespace selfdoc
