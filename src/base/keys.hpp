// PC key words: scan code in the high byte, character code in the low byte (0 for extended keys).
// The viewer binds commands to scan codes; every keyboard of every platform delivers these words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace selfdoc {

using KeyWord = uint16_t;

constexpr uint8_t ScanCode(KeyWord key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t CharCode(KeyWord key) { return static_cast<uint8_t>(key & 0xFF); }
constexpr KeyWord MakeKey(uint8_t scan, uint8_t character) {
  return static_cast<KeyWord>((scan << 8) | character);
}

// Scan codes the key loop dispatches on.
namespace scan {
constexpr uint8_t Esc = 1;
constexpr uint8_t R = 19;
constexpr uint8_t P = 25;
constexpr uint8_t A = 30;
constexpr uint8_t F = 33;
constexpr uint8_t X = 45;
constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PgUp = 73;
constexpr uint8_t Left = 75;
constexpr uint8_t Right = 77;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PgDn = 81;
}  // namespace scan

// Key words the viewer and the line editor look at.
namespace keys {
constexpr KeyWord Break = 0x0000;  // Ctrl-Break
constexpr KeyWord Esc = 0x011B;
constexpr KeyWord Enter = 0x1C0D;
constexpr KeyWord Backspace = 0x0E08;
constexpr KeyWord Tab = 0x0F09;
constexpr KeyWord AltX = 0x2D00;
constexpr KeyWord Home = 0x4700;
constexpr KeyWord Up = 0x4800;
constexpr KeyWord PgUp = 0x4900;
constexpr KeyWord Left = 0x4B00;
constexpr KeyWord Keypad5 = 0x4C00;
constexpr KeyWord Right = 0x4D00;
constexpr KeyWord End = 0x4F00;
constexpr KeyWord Down = 0x5000;
constexpr KeyWord PgDn = 0x5100;
constexpr KeyWord Ins = 0x5200;
constexpr KeyWord Del = 0x5300;
constexpr KeyWord F1 = 0x3B00;
constexpr KeyWord CtrlLeft = 0x7300;
constexpr KeyWord CtrlRight = 0x7400;
constexpr KeyWord CtrlEnd = 0x7500;
constexpr KeyWord CtrlPgDn = 0x7600;
constexpr KeyWord CtrlHome = 0x7700;
constexpr KeyWord CtrlPgUp = 0x8400;
// A sequence the decoder does not know: one key that no command is bound to.
constexpr KeyWord Unknown = 0xFF00;
}  // namespace keys

// The character code of Esc: a key word that carries it ends the key loop.
constexpr uint8_t EscChar = 27;

// The PC (US layout) scan code of a printable ASCII character or of a control byte 1-26
// (which keeps its letter's scan code); 0 where there is none.
uint8_t ScanCodeOfAscii(uint8_t character);

// What the keyboard delivers: a key, a character typed as text, a paste, or the window's new size.
struct KeyEvent {
  enum class Kind : uint8_t {
    Key,     // a key: `word`; a Ctrl-Break is keys::Break
    Text,    // a character that arrived as text: `text` holds it, one code point as UTF-8, a
             // character whatever its value, never a control key
    Paste,   // text pasted in one piece: `text`, UTF-8, its line ends and control characters
             // already dropped
    Resize,  // the window has a new size: the screen takes `rows` by `cols` (within the screen's
             // limits), and everything is to be drawn again
  };
  Kind kind = Kind::Key;
  KeyWord word = 0;
  std::string text;
  int rows = 0, cols = 0;

  static KeyEvent Pressed(KeyWord key) { return {Kind::Key, key, {}}; }
  static KeyEvent Typed(char32_t character);
  static KeyEvent Pasted(std::string characters) { return {Kind::Paste, 0, std::move(characters)}; }
  static KeyEvent Resized(int newRows, int newCols) { return {Kind::Resize, 0, {}, newRows, newCols}; }
};

}  // namespace selfdoc
