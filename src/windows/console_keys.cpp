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

// The PC's scan code for Ctrl with an extended key.
uint8_t WithCtrl(uint8_t scanCode) {
  switch (scanCode) {
    case scan::Left: return ScanCode(keys::CtrlLeft);
    case scan::Right: return ScanCode(keys::CtrlRight);
    case scan::End: return ScanCode(keys::CtrlEnd);
    case scan::PgDn: return ScanCode(keys::CtrlPgDn);
    case scan::Home: return ScanCode(keys::CtrlHome);
    case scan::PgUp: return ScanCode(keys::CtrlPgUp);
    default: return scanCode;
  }
}

std::optional<KeyWord> TypedCharacter(char16_t character, uint8_t scanCode) {
  if (character < 0x80) {
    const auto ascii = static_cast<uint8_t>(character);
    if (ascii >= 0x20 && ascii < 0x7F) return MakeKey(ScanCodeOfAscii(ascii), ascii);
    return MakeKey(scanCode, ascii);  // Enter, Esc, Tab, Backspace, Ctrl with a letter
  }
  if (const std::optional<uint8_t> byte = Cp437FromCodePoint(character)) return MakeKey(0, *byte);
  return std::nullopt;
}

}  // namespace

std::optional<KeyWord> KeyWordOfEvent(const ConsoleKeyEvent& event) {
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
  if (alt) {
    if (IsKeypadKey(event)) return std::nullopt;  // a digit of an Alt+keypad character
    return scanCode != 0 ? MakeKey(scanCode, 0) : keys::Unknown;
  }
  if (event.character != 0) return TypedCharacter(event.character, scanCode);
  if (scanCode == 0) return keys::Unknown;
  return MakeKey(ctrl ? WithCtrl(scanCode) : scanCode, 0);
}

}  // namespace selfdoc
