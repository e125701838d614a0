#include "terminal/key_decoder.hpp"
#include "terminal/key_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "key_words.hpp"

namespace selfdoc {
namespace {

using Kind = KeyDecode::Kind;

const std::string E = "\x1b";

struct Case {
  std::string bytes;
  bool moreMayFollow;
  Kind kind;
  uint32_t word;  // the key word, or the text's code point
  std::size_t used;
};

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == 0x1B) {
      text += "ESC ";
    } else if (byte >= 0x21 && byte <= 0x7E) {
      text += c;
      text += ' ';
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X ", byte);
      text += hex;
    }
  }
  return text;
}

KeyDecode Decode(const std::string& bytes, bool moreMayFollow) {
  return DecodeKey({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, moreMayFollow);
}

constexpr bool More = true;
constexpr bool Final = false;
using testing::Alt;
using namespace testing::unbound;

const std::vector<Case> Cases = {
    // Plain bytes: US layout scan codes; shifted characters keep their key's.
    {"a", Final, Kind::Key, 0x1E61, 1},
    {"r", Final, Kind::Key, 0x1372, 1},
    {"f", Final, Kind::Key, 0x2166, 1},
    {"p", Final, Kind::Key, 0x1970, 1},
    {"x", Final, Kind::Key, 0x2D78, 1},
    {"c", Final, Kind::Key, 0x2E63, 1},
    {"A", Final, Kind::Key, 0x1E41, 1},
    {"!", Final, Kind::Key, 0x0221, 1},
    {"0", Final, Kind::Key, 0x0B30, 1},
    {"?", Final, Kind::Key, 0x353F, 1},
    {"~", Final, Kind::Key, 0x297E, 1},
    {"|", Final, Kind::Key, 0x2B7C, 1},
    {" ", Final, Kind::Key, 0x3920, 1},
    {"ab", More, Kind::Key, 0x1E61, 1},
    // Control bytes.
    {"\x0d", Final, Kind::Key, keys::Enter, 1},
    {"\x0a", Final, Kind::Key, 0x1C0A, 1},
    {"\x7f", Final, Kind::Key, keys::Backspace, 1},
    {"\x08", Final, Kind::Key, keys::Backspace, 1},
    {"\x09", Final, Kind::Key, keys::Tab, 1},
    {"\x06", Final, Kind::Key, 0x2106, 1},
    {"\x01", Final, Kind::Key, 0x1E01, 1},
    {"\x1a", Final, Kind::Key, 0x2C1A, 1},
    {std::string(1, '\0'), Final, Kind::Key, 0x0300, 1},
    {"\x1c", Final, Kind::Key, 0x2B1C, 1},
    {"\x1d", Final, Kind::Key, 0x1B1D, 1},
    {"\x1e", Final, Kind::Key, 0x071E, 1},
    {"\x1f", Final, Kind::Key, 0x0C1F, 1},
    // ESC alone, ESC ESC, Alt keys.
    {E, More, Kind::NeedMore, 0, 0},
    {E, Final, Kind::Key, keys::Esc, 1},
    {E + E, More, Kind::Key, keys::Esc, 1},
    {E + "x", More, Kind::Key, keys::AltX, 2},
    {E + "1", Final, Kind::Key, Alt('1'), 2},
    {E + "\x7f", Final, Kind::Key, 0x0E00, 2},
    {E + "\xc3\xa9", More, Kind::Key, keys::Esc, 1},
    {E + "[", More, Kind::NeedMore, 0, 0},
    {E + "[", Final, Kind::Key, 0x1A00, 2},
    {E + "O", More, Kind::NeedMore, 0, 0},
    {E + "O", Final, Kind::Key, 0x1800, 2},
    {E + "[\x01", More, Kind::Key, 0x1A00, 2},
    // Arrows, Home, End and the editing keys in their CSI and SS3 forms.
    {E + "[A", Final, Kind::Key, keys::Up, 3},
    {E + "[B", Final, Kind::Key, keys::Down, 3},
    {E + "[C", Final, Kind::Key, keys::Right, 3},
    {E + "[D", Final, Kind::Key, keys::Left, 3},
    {E + "OA", Final, Kind::Key, keys::Up, 3},
    {E + "OD", Final, Kind::Key, keys::Left, 3},
    {E + "[Ax", More, Kind::Key, keys::Up, 3},
    {E + "[H", Final, Kind::Key, keys::Home, 3},
    {E + "OH", Final, Kind::Key, keys::Home, 3},
    {E + "[1~", Final, Kind::Key, keys::Home, 4},
    {E + "[7~", Final, Kind::Key, keys::Home, 4},
    {E + "[F", Final, Kind::Key, keys::End, 3},
    {E + "OF", Final, Kind::Key, keys::End, 3},
    {E + "[4~", Final, Kind::Key, keys::End, 4},
    {E + "[8~", Final, Kind::Key, keys::End, 4},
    {E + "[2~", Final, Kind::Key, keys::Ins, 4},
    {E + "[3~", Final, Kind::Key, keys::Del, 4},
    {E + "[5~", Final, Kind::Key, keys::PgUp, 4},
    {E + "[6~", Final, Kind::Key, keys::PgDn, 4},
    {E + "[E", Final, Kind::Key, keys::Keypad5, 3},
    {E + "OE", Final, Kind::Key, keys::Keypad5, 3},
    {E + "[G", Final, Kind::Key, keys::Keypad5, 3},
    {E + "[Z", Final, Kind::Key, 0x0F00, 3},
    // Function keys.
    {E + "OP", Final, Kind::Key, keys::F1, 3},
    {E + "OS", Final, Kind::Key, 0x3E00, 3},
    {E + "[11~", Final, Kind::Key, keys::F1, 5},
    {E + "[14~", Final, Kind::Key, 0x3E00, 5},
    {E + "[[A", Final, Kind::Key, keys::F1, 4},
    {E + "[[E", Final, Kind::Key, 0x3F00, 4},
    {E + "[15~", Final, Kind::Key, 0x3F00, 5},
    {E + "[17~", Final, Kind::Key, 0x4000, 5},
    {E + "[21~", Final, Kind::Key, 0x4400, 5},
    {E + "[23~", Final, Kind::Key, F11, 5},
    {E + "[24~", Final, Kind::Key, 0x8600, 5},
    // xterm modifiers: Ctrl maps, Shift changes nothing, Alt is not mapped.
    {E + "[1;5C", Final, Kind::Key, keys::CtrlRight, 6},
    {E + "[1;5D", Final, Kind::Key, keys::CtrlLeft, 6},
    {E + "[1;5A", Final, Kind::Key, CtrlUp, 6},
    {E + "[1;5B", Final, Kind::Key, CtrlDown, 6},
    {E + "[1;5H", Final, Kind::Key, keys::CtrlHome, 6},
    {E + "[1;5F", Final, Kind::Key, keys::CtrlEnd, 6},
    {E + "[5;5~", Final, Kind::Key, keys::CtrlPgUp, 6},
    {E + "[6;5~", Final, Kind::Key, keys::CtrlPgDn, 6},
    {E + "[11;5~", Final, Kind::Key, CtrlF1, 7},
    {E + "[1;6C", Final, Kind::Key, keys::CtrlRight, 6},
    {E + "[5C", Final, Kind::Key, keys::CtrlRight, 4},
    {E + "O5C", Final, Kind::Key, keys::CtrlRight, 4},
    {E + "[1;2C", Final, Kind::Key, keys::Right, 6},
    {E + "[1;2P", Final, Kind::Key, keys::F1, 6},
    {E + "[1;3C", Final, Kind::Key, keys::Unknown, 6},
    // rxvt.
    {E + "[7^", Final, Kind::Key, keys::CtrlHome, 4},
    {E + "[8^", Final, Kind::Key, keys::CtrlEnd, 4},
    {E + "[5^", Final, Kind::Key, keys::CtrlPgUp, 4},
    {E + "[6^", Final, Kind::Key, keys::CtrlPgDn, 4},
    {E + "[7@", Final, Kind::Key, keys::CtrlHome, 4},
    {E + "[7$", Final, Kind::Key, keys::Home, 4},
    {E + "[7$a", More, Kind::Key, keys::Home, 4},
    {E + "[c", Final, Kind::Key, keys::Right, 3},
    {E + "Oc", Final, Kind::Key, keys::CtrlRight, 3},
    {E + "Od", Final, Kind::Key, keys::CtrlLeft, 3},
    // The application keypad.
    {E + "OM", Final, Kind::Key, keys::Enter, 3},
    {E + "Ow", Final, Kind::Key, 0x4737, 3},
    {E + "Op", Final, Kind::Key, 0x5230, 3},
    {E + "Oy", Final, Kind::Key, 0x4939, 3},
    {E + "Ok", Final, Kind::Key, 0x4E2B, 3},
    // Sequences without a key are one Unknown key, consumed whole.
    {E + "[<0;10;20M", More, Kind::Key, keys::Unknown, 11},
    {E + "[I", More, Kind::Key, keys::Unknown, 3},
    {E + "[O", More, Kind::Key, keys::Unknown, 3},
    {E + "[M !!x", More, Kind::Key, keys::Unknown, 6},
    {E + "[M !", More, Kind::NeedMore, 0, 0},
    {E + "[M !", Final, Kind::Key, keys::Unknown, 5},
    {E + "[?1;2c", More, Kind::Key, keys::Unknown, 7},
    {E + "[1;2;3~", More, Kind::Key, keys::Unknown, 8},
    {E + "[99~", More, Kind::Key, keys::Unknown, 5},
    {E + "[1a", More, Kind::Key, keys::Unknown, 4},
    {E + "[1 q", More, Kind::Key, keys::Unknown, 5},
    {E + "Oz", More, Kind::Key, keys::Unknown, 3},
    {E + "[[Z", More, Kind::Key, keys::Unknown, 4},
    // A bracketed paste starts; an end without a start is a key without a command.
    {E + "[200~", More, Kind::PasteStart, 0, 6},
    {E + "[200~abc", More, Kind::PasteStart, 0, 6},
    {E + "[200", More, Kind::NeedMore, 0, 0},
    {E + "[201~", More, Kind::Key, keys::Unknown, 6},
    {E + "[200;5~", More, Kind::Key, keys::Unknown, 8},
    // Cut off, broken and over-long sequences.
    {E + "[1;", More, Kind::NeedMore, 0, 0},
    {E + "[1;", Final, Kind::Key, keys::Unknown, 4},
    {E + "O5", Final, Kind::Key, keys::Unknown, 3},
    {E + "[[", More, Kind::NeedMore, 0, 0},
    {E + "[[", Final, Kind::Key, keys::Unknown, 3},
    {E + "[1" + E + "[A", More, Kind::Key, keys::Unknown, 3},
    {E + "[" + std::string(20, '1'), More, Kind::NeedMore, 0, 0},
    {E + "[" + std::string(40, '1'), More, Kind::Key, keys::Unknown, 42},
    // UTF-8 characters are text, each its code point, also where its code page 437 glyph is in
    // the control range (characters, never control keys); C1 controls and malformed bytes are
    // skipped.
    {"\xc3\xa9", Final, Kind::Text, U'é', 2},
    {"\xe2\x94\x80", Final, Kind::Text, U'─', 3},
    {"\xce\xb2", Final, Kind::Text, U'β', 2},
    {"\xc2\xa0", Final, Kind::Text, 0xA0, 2},
    {"\xe2\x86\x90", Final, Kind::Text, U'←', 3},  // the arrow left, not Esc
    {"\xc2\xa7", Final, Kind::Text, U'§', 2},       // the section sign, not Ctrl-U
    {"\xe2\x86\x95", More, Kind::Text, U'↕', 3},   // the up-down arrow, not Ctrl-R
    {"\xe2\x82\xac", Final, Kind::Text, U'€', 3},
    {"\xf0\x9f\x98\x80", Final, Kind::Text, 0x1F600, 4},
    {"\xc2\x80", Final, Kind::Skip, 0, 2},
    {"\xc3", More, Kind::NeedMore, 0, 0},
    {"\xc3", Final, Kind::Skip, 0, 1},
    {"\xe2\x94", More, Kind::NeedMore, 0, 0},
    {"\xe2\x94", Final, Kind::Skip, 0, 2},
    {"\xc3" "A", More, Kind::Skip, 0, 1},
    {"\x80", More, Kind::Skip, 0, 1},
    {"\xff", More, Kind::Skip, 0, 1},
    {"\xc0\x80", More, Kind::Skip, 0, 1},
    {"\xed\xa0\x80", More, Kind::Skip, 0, 1},
};

TEST(DecodeKey, DecodesTheTable) {
  for (const Case& c : Cases) {
    const KeyDecode decoded = Decode(c.bytes, c.moreMayFollow);
    SCOPED_TRACE(Printable(c.bytes) + (c.moreMayFollow ? "(more may follow)" : "(final)"));
    EXPECT_EQ(decoded.kind, c.kind);
    if (c.kind == Kind::Key) {
      EXPECT_EQ(decoded.word, c.word) << std::hex << "got 0x" << decoded.word << ", want 0x" << c.word;
    }
    if (c.kind == Kind::Text) {
      EXPECT_EQ(static_cast<uint32_t>(decoded.character), c.word) << std::hex << static_cast<uint32_t>(decoded.character);
    }
    EXPECT_EQ(decoded.used, c.used);
  }
}

// Whatever the bytes, the decoder takes at least one and at most all of them, and waits for more
// only while more may come.
TEST(DecodeKey, EveryShortInputMakesProgress) {
  const auto check = [](const std::string& bytes) {
    for (const bool more : {false, true}) {
      const KeyDecode decoded = Decode(bytes, more);
      SCOPED_TRACE(Printable(bytes) + (more ? "(more may follow)" : "(final)"));
      if (decoded.kind == Kind::NeedMore) {
        ASSERT_TRUE(more);
        ASSERT_EQ(decoded.used, 0u);
      } else {
        ASSERT_GE(decoded.used, 1u);
        ASSERT_LE(decoded.used, bytes.size());
      }
    }
  };
  for (int first = 0; first < 256; ++first) {
    check(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      check(std::string{static_cast<char>(first), static_cast<char>(second)});
    }
  }
}

TEST(Paste, TheEndMarkerIsFoundAlsoWhenItArrivesInPieces) {
  struct PasteCase {
    std::string bytes;
    std::size_t textLength, used;
    bool ended;
  };
  const PasteCase cases[] = {
      {"abc" + E + "[201~xyz", 3, 9, true},
      {E + "[201~", 0, 6, true},
      {"abc", 3, 3, false},
      {"abc" + E + "[20", 3, 3, false},    // the marker may go on: its beginning is left
      {"abc" + E, 3, 3, false},
      {"abc" + E + "[202~", 9, 9, false},  // not the marker: all of it is text
      {"a" + E + "[A" + E + "[201~", 4, 10, true},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    const PasteScan scan = ScanPaste({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    EXPECT_EQ(scan.textLength, c.textLength);
    EXPECT_EQ(scan.used, c.used);
    EXPECT_EQ(scan.ended, c.ended);
  }
}

TEST(Paste, TextKeepsEveryCharacterAndDropsLineEndsControlsAndMalformedBytes) {
  const std::string pasted = "ab\r\nc\td\x1B[A\x7F\xc2\xa7\xe2\x86\x90\xc3\xa9\xe2\x82\xac\xc2\x9b\xff\xc3";
  const std::string text = PastedText({reinterpret_cast<const uint8_t*>(pasted.data()), pasted.size()});
  EXPECT_EQ(text, "abcd[A§←é€");
}

// The keys a terminal's reader gets from bytes that arrive one at a time, `gapMs` apart, driven as
// the terminal drives KeyInput: after each read it takes what is complete, and while nothing is it
// waits for the next byte or for WaitMs, whichever comes first. Each key as its word; a character
// that arrives as text as the word 0, its UTF-8 added to `typed`.
std::vector<KeyWord> KeysFromBytesApart(const std::string& bytes, int gapMs, std::string* typed = nullptr) {
  KeyInput input;
  std::vector<KeyWord> keys;
  const auto takeAll = [&](int64_t now) {
    while (const auto event = input.Next(now)) {
      keys.push_back(event->word);
      if (typed != nullptr) *typed += event->text;
    }
  };
  int64_t now = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int64_t arrival = static_cast<int64_t>(i) * gapMs;
    for (int wait; now < arrival && (wait = input.WaitMs(now)) >= 0 && now + wait < arrival;) {
      now += wait;  // the wait ran out before the byte came
      takeAll(now);
    }
    now = arrival;
    input.Add({reinterpret_cast<const uint8_t*>(&bytes[i]), 1}, now);
    takeAll(now);
  }
  for (int wait; (wait = input.WaitMs(now)) >= 0;) takeAll(now += wait);
  return keys;
}

// Each byte of a key's sequence may come up to the wait after the one before, however long the
// whole sequence takes; one that comes later leaves what came before as it is.
TEST(KeyInput, ASequenceSplitAtEachByteIsItsKeyWhileEachByteComesWithinTheWait) {
  using testing::Char;
  constexpr int Inside = KeyInput::SequenceWaitMs - 1, Past = KeyInput::SequenceWaitMs;
  struct SplitCase {
    std::string bytes;
    int gapMs;
    std::vector<KeyWord> keys;
    std::string typed;
  };
  const SplitCase cases[] = {
      {E + "[B", Inside, {keys::Down}},
      {E + "[B", Past, {keys::Esc, Char('['), Char('B')}},
      {E + "[1;5C", Inside, {keys::CtrlRight}},  // 5 gaps: the whole sequence takes 495 ms
      {E + "[1;5C", Past, {keys::Esc, Char('['), Char('1'), Char(';'), Char('5'), Char('C')}},
      {E + "[5~", Inside, {keys::PgUp}},
      {E + "OP", Inside, {keys::F1}},
      {E + "x", Inside, {keys::AltX}},
      {E + "x", Past, {keys::Esc, Char('x')}},
      {E, Past, {keys::Esc}},
      {E + E + "[A", Inside, {keys::Esc, keys::Up}},
      {"\xc3\xa9", Inside, {0}, "\xc3\xa9"},  // é, typed as UTF-8
      {"\xc3\xa9", Past, {}},          // a character cut in two is no character
      {"ab", Past, {Char('a'), Char('b')}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(Printable(c.bytes) + "a byte every " + std::to_string(c.gapMs) + " ms");
    std::string typed;
    EXPECT_EQ(KeysFromBytesApart(c.bytes, c.gapMs, &typed), c.keys);
    EXPECT_EQ(typed, c.typed);
  }
}

// Bytes read late, together with the rest of a sequence that had waited out its time (the reader
// was busy), do not complete it: it is taken as it was when its wait ran out.
TEST(KeyInput, WhatWaitedOutItsTimeStaysAsItWasWhateverComesLater) {
  KeyInput input;
  const std::string escape = E, rest = "[B";
  input.Add({reinterpret_cast<const uint8_t*>(escape.data()), 1}, 0);
  EXPECT_EQ(input.WaitMs(0), KeyInput::SequenceWaitMs);
  EXPECT_EQ(input.WaitMs(60), KeyInput::SequenceWaitMs - 60);
  input.Add({reinterpret_cast<const uint8_t*>(rest.data()), rest.size()}, KeyInput::SequenceWaitMs + 50);
  std::vector<KeyWord> keys;
  while (const auto event = input.Next(KeyInput::SequenceWaitMs + 50)) keys.push_back(event->word);
  EXPECT_EQ(keys, (std::vector<KeyWord>{keys::Esc, testing::Char('['), testing::Char('B')}));
  EXPECT_EQ(input.WaitMs(1000), -1);
}

TEST(ScanCodeOfAscii, ControlBytesKeepTheirLetterAndOthersHaveNone) {
  EXPECT_EQ(ScanCodeOfAscii(0x08), ScanCodeOfAscii('h'));
  EXPECT_EQ(ScanCodeOfAscii(0x0D), ScanCodeOfAscii('m'));
  EXPECT_EQ(ScanCodeOfAscii('@'), 3);
  EXPECT_EQ(ScanCodeOfAscii(0x00), 0);
  EXPECT_EQ(ScanCodeOfAscii(0x1B), 0);
  EXPECT_EQ(ScanCodeOfAscii(0x7F), 0);
  EXPECT_EQ(ScanCodeOfAscii(0x82), 0);
}

}  // namespace
}  // namespace selfdoc
