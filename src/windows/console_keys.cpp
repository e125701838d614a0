#include "windows/console_keys.hpp"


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

// The keypad's digit keys (Home 71 ... Del 83 when Num Lock is off), by the console's scan code:
// Alt held with them composes a character.
bool IsKeypadKey(const ConsoleKeyEvent& event) {
  return !(event.controlState & EnhancedKey) && event.scanCode >= scan::Home && event.scanCode <= ScanCode(keys::Del);
}

// The keys that type a control character: their PC key word, whatever character the console gives.
struct CharacterKey {
  uint16_t virtualKey;
  KeyWord word;
};
constexpr CharacterKey CharacterKeys[] = {
    {0x1B, keys::Esc}, {0x0D, keys::Enter}, {0x09, keys::Tab}, {0x08, keys::Backspace},  // VK_ESCAPE ... VK_BACK
};

// The navigation and function keys by their virtual key: the PC's scan code alone (the keypad's
// digits with Num Lock on carry their digit too) and with Ctrl.
struct NamedKey {
  uint16_t virtualKey;
  uint8_t plain, ctrl;
};
constexpr uint8_t F1 = ScanCode(keys::F1);
constexpr uint8_t CtrlUp = 0x8D, CtrlKeypad5 = 0x8F, CtrlDown = 0x91, CtrlIns = 0x92, CtrlDel = 0x93;
constexpr NamedKey NamedKeys[] = {
    {0x21, scan::PgUp, ScanCode(keys::CtrlPgUp)},  // VK_PRIOR
    {0x22, scan::PgDn, ScanCode(keys::CtrlPgDn)},  // VK_NEXT
    {0x23, scan::End, ScanCode(keys::CtrlEnd)},
    {0x24, scan::Home, ScanCode(keys::CtrlHome)},
    {0x25, scan::Left, ScanCode(keys::CtrlLeft)},
    {0x26, scan::Up, CtrlUp},
    {0x27, scan::Right, ScanCode(keys::CtrlRight)},
    {0x28, scan::Down, CtrlDown},
    {0x2D, ScanCode(keys::Ins), CtrlIns},
    {0x2E, ScanCode(keys::Del), CtrlDel},
    {0x0C, ScanCode(keys::Keypad5), CtrlKeypad5},  // VK_CLEAR, the keypad's 5 with Num Lock off
    // VK_NUMPAD0 ... VK_NUMPAD9: the keypad's digits keep the keypad's scan codes, as on a PC.
    {0x60, ScanCode(keys::Ins), CtrlIns}, {0x61, scan::End, ScanCode(keys::CtrlEnd)}, {0x62, scan::Down, CtrlDown},
    {0x63, scan::PgDn, ScanCode(keys::CtrlPgDn)}, {0x64, scan::Left, ScanCode(keys::CtrlLeft)},
    {0x65, ScanCode(keys::Keypad5), CtrlKeypad5}, {0x66, scan::Right, ScanCode(keys::CtrlRight)},
    {0x67, scan::Home, ScanCode(keys::CtrlHome)}, {0x68, scan::Up, CtrlUp}, {0x69, scan::PgUp, ScanCode(keys::CtrlPgUp)},
    // VK_F1 ... VK_F12: F1-F10 are 59-68 (Ctrl 94-103); F11 and F12 are the PC's 0x85 and 0x86.
    {0x70, F1, F1 + 35}, {0x71, F1 + 1, F1 + 36}, {0x72, F1 + 2, F1 + 37}, {0x73, F1 + 3, F1 + 38},
    {0x74, F1 + 4, F1 + 39}, {0x75, F1 + 5, F1 + 40}, {0x76, F1 + 6, F1 + 41}, {0x77, F1 + 7, F1 + 42},
    {0x78, F1 + 8, F1 + 43}, {0x79, F1 + 9, F1 + 44}, {0x7A, 0x85, 0x89}, {0x7B, 0x86, 0x8A},
};

template <class Key, std::size_t N>
const Key* FindByVirtualKey(const Key (&table)[N], uint16_t virtualKey) {
  for (const Key& key : table) {
    if (key.virtualKey == virtualKey) return &key;
  }
  return nullptr;
}

bool IsPrintableAscii(char16_t character) { return character >= 0x20 && character < 0x7F; }

// The US-layout scan code of a letter or digit key, from its virtual key ('0'-'9', 'A'-'Z'); 0 for
// any other key. For the keys that type no Latin character (Ctrl-2, a Cyrillic layout's Alt-X).
uint8_t ScanCodeOfLetterKey(uint16_t virtualKey) {
  const bool digit = virtualKey >= '0' && virtualKey <= '9';
  const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
  return digit || letter ? ScanCodeOfAscii(static_cast<uint8_t>(digit ? virtualKey : virtualKey - 'A' + 'a')) : 0;
}

// A character typed: printable ASCII and the control characters of Ctrl with a letter take the
// US-layout scan code of their character, other controls the console's scan code; the rest is
// text, but for C1 controls, which are dropped, and the halves of a character beyond the Basic
// Multilingual Plane, which the console's events join (ConsoleEvents).
std::optional<KeyEvent> TypedCharacter(char16_t character, uint8_t scanCode) {
  if (character < 0x80) {
    const auto ascii = static_cast<uint8_t>(character);
    const uint8_t usScan = ScanCodeOfAscii(ascii);
    return KeyEvent::Pressed(MakeKey(usScan != 0 ? usScan : scanCode, ascii));
  }
  if (character < 0xA0 || (character >= 0xD800 && character <= 0xDFFF)) return std::nullopt;
  return KeyEvent::Typed(character);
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
  const CharacterKey* characterKey = FindByVirtualKey(CharacterKeys, event.virtualKey);
  const NamedKey* named = FindByVirtualKey(NamedKeys, event.virtualKey);
  if (alt) {
    if (IsKeypadKey(event)) return std::nullopt;  // a digit of an Alt+keypad character
    if (IsPrintableAscii(event.character)) {
      return KeyEvent::Pressed(MakeKey(ScanCodeOfAscii(static_cast<uint8_t>(event.character)), 0));
    }
    if (const uint8_t letter = ScanCodeOfLetterKey(event.virtualKey)) return KeyEvent::Pressed(MakeKey(letter, 0));
    if (characterKey) return KeyEvent::Pressed(MakeKey(ScanCode(characterKey->word), 0));
    // Alt with a navigation or function key has PC words that nothing is bound to.
    return KeyEvent::Pressed(scanCode != 0 && named == nullptr ? MakeKey(scanCode, 0) : keys::Unknown);
  }
  if (characterKey) {
    const bool control = event.character != 0 && event.character < 0x20;  // Ctrl-Enter's LF ...
    return KeyEvent::Pressed(control ? MakeKey(ScanCode(characterKey->word), static_cast<uint8_t>(event.character))
                                     : characterKey->word);
  }
  if (named) {
    if (IsPrintableAscii(event.character)) return KeyEvent::Pressed(MakeKey(named->plain, static_cast<uint8_t>(event.character)));
    return KeyEvent::Pressed(MakeKey(ctrl ? named->ctrl : named->plain, 0));
  }
  if (event.character != 0) return TypedCharacter(event.character, scanCode);
  if (const uint8_t letter = ScanCodeOfLetterKey(event.virtualKey)) return KeyEvent::Pressed(MakeKey(letter, 0));
  return KeyEvent::Pressed(scanCode != 0 ? MakeKey(scanCode, 0) : keys::Unknown);
}

}  // namespace selfdoc
