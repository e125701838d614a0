// Turns the bytes a terminal sends into PC key words: scan code in the high byte, character code
// in the low byte (0 for extended keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace selfdoc {

using KeyWord = uint16_t;

constexpr uint8_t ScanCode(KeyWord key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t CharCode(KeyWord key) { return static_cast<uint8_t>(key & 0xFF); }
constexpr KeyWord MakeKey(uint8_t scan, uint8_t character) {
  return static_cast<KeyWord>((scan << 8) | character);
}

// Key words the viewer and the line editor look at.
namespace keys {
constexpr KeyWord Break = 0x0000;  // Ctrl-Break (SIGINT)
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

// The PC (US layout) scan code of a printable ASCII character or of a control byte 1-26
// (which keeps its letter's scan code); 0 where there is none.
uint8_t ScanCodeOfAscii(uint8_t character);

struct KeyDecode {
  enum class Kind {
    Key,       // `word` is a key; `used` bytes were taken
    NeedMore,  // the bytes so far begin a longer sequence; wait for more (nothing taken)
    Skip,      // `used` bytes were taken and give no key (a character with no code page 437 glyph)
  };
  Kind kind;
  KeyWord word;
  std::size_t used;
};

// Decodes the first key in `pending` (not empty). With `moreMayFollow` false (the short wait after
// an ESC or a partial sequence has run out) the result is never NeedMore: a lone ESC is Esc, a
// cut-off sequence one Unknown key, a cut-off UTF-8 character skipped.
KeyDecode DecodeKey(std::span<const uint8_t> pending, bool moreMayFollow);

}  // namespace selfdoc
