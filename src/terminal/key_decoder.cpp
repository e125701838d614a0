// Key decoding for xterm, VT220, rxvt, tmux and the Linux console. Sequences understood:
//   CSI = ESC [, SS3 = ESC O; mod = xterm's modifier, 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8)
//   CSI/SS3 A B C D         arrows          CSI 1;mod A, CSI mod A, SS3 mod A   modified arrows
//   CSI/SS3 H, CSI 1~ 7~    Home            CSI/SS3 F, CSI 4~ 8~   End
//   CSI 2~ 3~ 5~ 6~         Ins Del PgUp PgDn (CSI n;mod ~ modified)
//   SS3 P-S, CSI 11~-14~    F1-F4           CSI [A-[E (Linux console)   F1-F5
//   CSI 15~ 17~-21~ 23~ 24~ F5 F6-F10 F11 F12
//   CSI/SS3 E, CSI G        keypad 5        CSI Z   Shift-Tab
//   CSI n^ (rxvt Ctrl), CSI n@ (rxvt Ctrl-Shift), CSI n$ (rxvt Shift), CSI a-d (rxvt Shift arrows),
//   SS3 a-d (rxvt Ctrl arrows)
//   SS3 M, SS3 j k m n o p-y   keypad Enter, * + - . / and digits
//   CSI M b x y             X10 mouse report (three raw bytes follow)
//   CSI 200~ ... CSI 201~   bracketed paste
// Any other complete CSI or SS3 sequence is one Unknown key.
#include "terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace selfdoc {

namespace {

constexpr uint8_t Escape = 0x1B;
constexpr std::string_view PasteStartNumber = "200";
constexpr std::string_view PasteEnd = "\x1B[201~";
// A sequence still without its final byte after this many bytes is given up as one Unknown key.
constexpr std::size_t LongestSequence = 32;

// ---------------------------------------------------------------- plain bytes

// The key of a single byte other than ESC and 0x80-0xFF.
KeyWord PlainByteKey(uint8_t byte) {
  switch (byte) {
    case 0x00: return 0x0300;  // Ctrl-@
    case 0x08:
    case 0x7F: return keys::Backspace;
    case 0x09: return keys::Tab;
    case 0x0A: return 0x1C0A;  // Ctrl-Enter
    case 0x0D: return keys::Enter;
    case 0x1C: return 0x2B1C;  // Ctrl-Backslash
    case 0x1D: return 0x1B1D;  // Ctrl-]
    case 0x1E: return 0x071E;  // Ctrl-^
    case 0x1F: return 0x0C1F;  // Ctrl-_
    default: return MakeKey(ScanCodeOfAscii(byte), byte);
  }
}

KeyDecode Key(KeyWord word, std::size_t used) { return {KeyDecode::Kind::Key, word, used}; }
KeyDecode Text(char32_t character, std::size_t used) { return {KeyDecode::Kind::Text, 0, used, character}; }
KeyDecode Skip(std::size_t used) { return {KeyDecode::Kind::Skip, 0, used}; }
constexpr KeyDecode NeedMore = {KeyDecode::Kind::NeedMore, 0, 0};

// ESC and then a byte that starts no sequence: Alt with that key, or Esc alone when the byte is
// another ESC or starts a UTF-8 character (decoded afresh after the Esc).
KeyDecode AltKey(uint8_t byte) {
  if (byte == Escape || byte >= 0x80) return Key(keys::Esc, 1);
  return Key(MakeKey(ScanCode(PlainByteKey(byte)), 0), 2);
}

// ---------------------------------------------------------------- named keys and modifiers

// A navigation or function key: its PC word alone and with Ctrl.
struct NamedKey {
  KeyWord plain;
  KeyWord ctrl;
};

constexpr KeyWord ShiftTab = 0x0F00;

constexpr NamedKey Up = {keys::Up, 0x8D00};
constexpr NamedKey Down = {keys::Down, 0x9100};
constexpr NamedKey Left = {keys::Left, keys::CtrlLeft};
constexpr NamedKey Right = {keys::Right, keys::CtrlRight};
constexpr NamedKey Home = {keys::Home, keys::CtrlHome};
constexpr NamedKey End = {keys::End, keys::CtrlEnd};
constexpr NamedKey PgUp = {keys::PgUp, keys::CtrlPgUp};
constexpr NamedKey PgDn = {keys::PgDn, keys::CtrlPgDn};
constexpr NamedKey Ins = {keys::Ins, 0x9200};
constexpr NamedKey Del = {keys::Del, 0x9300};
constexpr NamedKey Keypad5 = {keys::Keypad5, 0x8F00};

// F1-F10 are scan codes 59-68 (Ctrl 94-103); F11 and F12 are 0x85 and 0x86 (Ctrl 0x89, 0x8A).
constexpr NamedKey FunctionKey(int number) {
  if (number <= 10) {
    return {MakeKey(static_cast<uint8_t>(58 + number), 0),
            MakeKey(static_cast<uint8_t>(93 + number), 0)};
  }
  return {MakeKey(static_cast<uint8_t>(0x84 + number - 10), 0),
          MakeKey(static_cast<uint8_t>(0x88 + number - 10), 0)};
}

enum class Modifier { None, Ctrl, Other };

// xterm's modifier parameter: 1 (or absent) is none; Shift alone changes nothing; Alt or Meta
// make a key this decoder does not map.
Modifier ModifierOf(int parameter) {
  if (parameter <= 1) return Modifier::None;
  const int bits = parameter - 1;
  if (bits > 15 || (bits & (2 | 8)) != 0) return Modifier::Other;
  return (bits & 4) != 0 ? Modifier::Ctrl : Modifier::None;
}

KeyWord WithModifier(NamedKey key, Modifier modifier) {
  switch (modifier) {
    case Modifier::None: return key.plain;
    case Modifier::Ctrl: return key.ctrl;
    case Modifier::Other: return keys::Unknown;
  }
  return keys::Unknown;
}

// The VT220 key number of CSI n ~.
std::optional<NamedKey> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4:
    case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11);
    case 23: case 24: return FunctionKey(number - 12);
    default: return std::nullopt;
  }
}

// The key of a final letter shared by CSI and SS3 (A-D, H, F, E, P-S).
std::optional<NamedKey> LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'E': return Keypad5;
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(final - 'P' + 1);
    default: return std::nullopt;
  }
}

// rxvt's lower-case arrow finals: a b c d are Up Down Right Left.
std::optional<NamedKey> RxvtArrow(uint8_t final) {
  switch (final) {
    case 'a': return Up;
    case 'b': return Down;
    case 'c': return Right;
    case 'd': return Left;
    default: return std::nullopt;
  }
}

// The application keypad's SS3 finals: Enter, operators and digits (with NumLock, so each digit
// keeps the scan code of its navigation key).
std::optional<KeyWord> KeypadKey(uint8_t final) {
  switch (final) {
    case 'M': return keys::Enter;
    case 'j': return 0x372A;
    case 'k': return 0x4E2B;
    case 'm': return 0x4A2D;
    case 'n': return 0x532E;
    case 'o': return 0x352F;
    case 'p': return 0x5230;
    case 'q': return 0x4F31;
    case 'r': return 0x5032;
    case 's': return 0x5133;
    case 't': return 0x4B34;
    case 'u': return 0x4C35;
    case 'v': return 0x4D36;
    case 'w': return 0x4737;
    case 'x': return 0x4838;
    case 'y': return 0x4939;
    default: return std::nullopt;
  }
}

// ---------------------------------------------------------------- CSI and SS3 sequences

// A complete sequence: ESC, '[' or 'O', parameter bytes, intermediate bytes, a final byte.
struct Sequence {
  bool csi;
  std::string_view parameters;
  std::string_view intermediates;
  uint8_t final;
  std::size_t length;
};

// Up to two numeric parameters (0 where absent or empty); nullopt when the parameters are not
// plain numbers separated by ';' (private markers, sub-parameters) or there are more than two.
struct Parameters {
  int first = 0;
  int second = 0;
  int count = 0;
};

std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters parsed;
  if (text.empty()) return parsed;
  int* current = &parsed.first;
  parsed.count = 1;
  for (const char c : text) {
    if (c == ';') {
      if (parsed.count == 2) return std::nullopt;
      current = &parsed.second;
      parsed.count = 2;
    } else if (c >= '0' && c <= '9') {
      if (*current < 10000) *current = *current * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

// A final letter's modifier: CSI 1;mod X, or the older CSI mod X and SS3 mod X.
Modifier LetterModifier(const Parameters& parameters) {
  if (parameters.count < 2) return ModifierOf(parameters.first);
  return parameters.first <= 1 ? ModifierOf(parameters.second) : Modifier::Other;
}

KeyWord CsiKey(const Sequence& sequence, const Parameters& parameters) {
  const uint8_t final = sequence.final;
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    const auto key = NumberedKey(parameters.first);
    if (!key) return keys::Unknown;
    if (final == '~') return WithModifier(*key, ModifierOf(parameters.second));
    if (parameters.count > 1) return keys::Unknown;
    return final == '$' ? key->plain : key->ctrl;
  }
  if (const auto arrow = RxvtArrow(final); arrow && parameters.count == 0) return arrow->plain;
  if (final == 'G' && parameters.count == 0) return keys::Keypad5;
  if (final == 'Z' && parameters.count == 0) return ShiftTab;
  if (const auto key = LetterKey(final)) return WithModifier(*key, LetterModifier(parameters));
  return keys::Unknown;
}

KeyWord Ss3Key(const Sequence& sequence, const Parameters& parameters) {
  const uint8_t final = sequence.final;
  if (parameters.count == 0) {
    if (const auto arrow = RxvtArrow(final)) return arrow->ctrl;
    if (const auto keypad = KeypadKey(final)) return *keypad;
  }
  if (const auto key = LetterKey(final)) return WithModifier(*key, LetterModifier(parameters));
  return keys::Unknown;
}

KeyWord SequenceKey(const Sequence& sequence) {
  if (!sequence.intermediates.empty()) return keys::Unknown;
  const auto parameters = ParseParameters(sequence.parameters);
  if (!parameters) return keys::Unknown;
  return sequence.csi ? CsiKey(sequence, *parameters) : Ss3Key(sequence, *parameters);
}

bool IsParameterByte(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

std::string_view TextOf(std::span<const uint8_t> bytes, std::size_t from, std::size_t to) {
  return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

// A sequence without its final byte: wait for the rest while it may come and is not too long.
KeyDecode CutOffSequence(std::size_t length, bool moreMayFollow) {
  if (moreMayFollow && length <= LongestSequence) return NeedMore;
  return Key(keys::Unknown, length);
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
KeyDecode LinuxConsoleFunctionKey(std::span<const uint8_t> pending, bool moreMayFollow) {
  if (pending.size() < 4) return CutOffSequence(pending.size(), moreMayFollow);
  const uint8_t letter = pending[3];
  if (letter >= 'A' && letter <= 'E') return Key(FunctionKey(letter - 'A' + 1).plain, 4);
  return Key(keys::Unknown, IsFinalByte(letter) ? 4 : 3);
}

// An X10 mouse report, CSI M and three raw bytes: one Unknown key.
KeyDecode MouseReport(std::span<const uint8_t> pending, std::size_t headerLength,
                      bool moreMayFollow) {
  const std::size_t length = headerLength + 3;
  if (pending.size() < length) return moreMayFollow ? NeedMore : Key(keys::Unknown, pending.size());
  return Key(keys::Unknown, length);
}

// ESC [ or ESC O and whatever follows.
KeyDecode DecodeSequence(std::span<const uint8_t> pending, bool moreMayFollow) {
  const bool csi = pending[1] == '[';
  if (pending.size() == 2) return moreMayFollow ? NeedMore : AltKey(pending[1]);
  if (csi && pending[2] == '[') return LinuxConsoleFunctionKey(pending, moreMayFollow);

  std::size_t end = 2;
  while (end < pending.size() && IsParameterByte(pending[end])) ++end;
  const std::size_t parametersEnd = end;
  // rxvt's Shift forms end in '$', otherwise an intermediate byte.
  const bool rxvtShift = csi && end > 2 && end < pending.size() && pending[end] == '$';
  while (!rxvtShift && end < pending.size() && IsIntermediateByte(pending[end])) ++end;
  if (end == pending.size()) return CutOffSequence(end, moreMayFollow);
  if (!rxvtShift && !IsFinalByte(pending[end])) {
    // A byte that belongs to no sequence: what came before is a broken sequence, or ESC [ / ESC O
    // typed as Alt keys when nothing came.
    return end == 2 ? AltKey(pending[1]) : Key(keys::Unknown, end);
  }
  const Sequence sequence = {csi, TextOf(pending, 2, parametersEnd),
                             TextOf(pending, parametersEnd, end), pending[end], end + 1};
  if (csi && sequence.final == 'M' && sequence.length == 3) {
    return MouseReport(pending, sequence.length, moreMayFollow);
  }
  if (csi && sequence.final == '~' && sequence.parameters == PasteStartNumber) {
    return {KeyDecode::Kind::PasteStart, 0, sequence.length};
  }
  return Key(SequenceKey(sequence), sequence.length);
}

KeyDecode DecodeEscape(std::span<const uint8_t> pending, bool moreMayFollow) {
  if (pending.size() == 1) return moreMayFollow ? NeedMore : Key(keys::Esc, 1);
  if (pending[1] == '[' || pending[1] == 'O') return DecodeSequence(pending, moreMayFollow);
  return AltKey(pending[1]);
}

// ---------------------------------------------------------------- UTF-8

KeyDecode DecodeUtf8Key(std::span<const uint8_t> pending, bool moreMayFollow) {
  const Utf8Char decoded = DecodeUtf8(pending);
  switch (decoded.status) {
    case Utf8Char::Status::Incomplete: return moreMayFollow ? NeedMore : Skip(decoded.length);
    case Utf8Char::Status::Invalid: return Skip(decoded.length);
    case Utf8Char::Status::Valid: break;
  }
  // Controls (line ends among them) are never typed text.
  return IsControl(decoded.codePoint) ? Skip(decoded.length) : Text(decoded.codePoint, decoded.length);
}

}  // namespace

PasteScan ScanPaste(std::span<const uint8_t> pending) {
  const std::string_view bytes(reinterpret_cast<const char*>(pending.data()), pending.size());
  if (const std::size_t end = bytes.find(PasteEnd); end != std::string_view::npos) {
    return {end, end + PasteEnd.size(), true};
  }
  // Leave the longest tail that begins the end marker.
  std::size_t kept = std::min(bytes.size(), PasteEnd.size() - 1);
  while (kept > 0 && !PasteEnd.starts_with(bytes.substr(bytes.size() - kept))) --kept;
  return {bytes.size() - kept, bytes.size() - kept, false};
}

std::string PastedText(std::span<const uint8_t> bytes) {
  std::string text;
  while (!bytes.empty()) {
    const Utf8Char decoded = DecodeUtf8(bytes);
    if (decoded.status == Utf8Char::Status::Valid && !IsControl(decoded.codePoint)) {
      text.append(reinterpret_cast<const char*>(bytes.data()), decoded.length);
    }
    bytes = bytes.subspan(decoded.length);
  }
  return text;
}

KeyDecode DecodeKey(std::span<const uint8_t> pending, bool moreMayFollow) {
  const uint8_t first = pending[0];
  if (first == Escape) return DecodeEscape(pending, moreMayFollow);
  if (first >= 0x80) return DecodeUtf8Key(pending, moreMayFollow);
  return Key(PlainByteKey(first), 1);
}

}  // namespace selfdoc
