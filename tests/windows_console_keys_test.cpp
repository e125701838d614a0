// The key words of the Windows console's key events: the records as the console gives them for
// each kind of key, and the events that give no key.
#include "windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace selfdoc {
namespace {

// dwControlKeyState bits and virtual keys, as the console reports them.
constexpr uint32_t RightAlt = 0x0001, LeftAlt = 0x0002, RightCtrl = 0x0004, LeftCtrl = 0x0008, Shift = 0x0010,
                   Enhanced = 0x0100;
constexpr uint16_t VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12,
                   VkEscape = 0x1B, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25,
                   VkUp = 0x26, VkRight = 0x27, VkF1 = 0x70;

ConsoleKeyEvent Down(uint16_t virtualKey, uint16_t scanCode, char16_t character, uint32_t state = 0) {
  return ConsoleKeyEvent{.keyDown = true, .virtualKey = virtualKey, .scanCode = scanCode, .character = character,
                         .controlState = state};
}

struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::optional<KeyWord> word;
};

TEST(WindowsConsoleKeys, KeyEventsGiveThePcKeyWords) {
  const Case cases[] = {
      {"a", Down('A', 0x1E, u'a'), 0x1E61},
      {"F", Down('F', 0x21, u'F', Shift), 0x2146},
      {"space", Down(' ', 0x39, u' '), 0x3920},
      {"Esc", Down(VkEscape, 0x01, 0x1B), keys::Esc},
      {"Enter", Down(VkReturn, 0x1C, u'\r'), keys::Enter},
      {"keypad Enter", Down(VkReturn, 0x1C, u'\r', Enhanced), keys::Enter},
      {"Backspace", Down(VkBack, 0x0E, 0x08), keys::Backspace},
      {"Tab", Down(VkTab, 0x0F, u'\t'), keys::Tab},
      {"Ctrl-F", Down('F', 0x21, 0x06, LeftCtrl), 0x2106},
      {"Ctrl-C, with processed input off", Down('C', 0x2E, 0x03, LeftCtrl), 0x2E03},
      {"Up", Down(VkUp, 0x48, 0, Enhanced), keys::Up},
      {"PgDn", Down(VkNext, 0x51, 0, Enhanced), keys::PgDn},
      {"keypad PgUp, Num Lock off", Down(VkPrior, 0x49, 0), keys::PgUp},
      {"F1", Down(VkF1, 0x3B, 0), keys::F1},
      {"Alt-X", Down('X', 0x2D, u'x', LeftAlt), keys::AltX},
      {"right Alt-X", Down('X', 0x2D, u'x', RightAlt), keys::AltX},
      {"Alt-Shift-X", Down('X', 0x2D, u'X', LeftAlt | Shift), keys::AltX},
      {"Alt-X with no character", Down('X', 0x2D, 0, LeftAlt), keys::AltX},
      {"Ctrl-Home", Down(VkHome, 0x47, 0, LeftCtrl | Enhanced), keys::CtrlHome},
      {"Ctrl-End", Down(VkEnd, 0x4F, 0, RightCtrl | Enhanced), keys::CtrlEnd},
      {"Ctrl-PgUp", Down(VkPrior, 0x49, 0, LeftCtrl | Enhanced), keys::CtrlPgUp},
      {"Ctrl-PgDn", Down(VkNext, 0x51, 0, LeftCtrl | Enhanced), keys::CtrlPgDn},
      {"Ctrl-Left", Down(VkLeft, 0x4B, 0, LeftCtrl | Enhanced), keys::CtrlLeft},
      {"Ctrl-Right", Down(VkRight, 0x4D, 0, LeftCtrl | Enhanced), keys::CtrlRight},
      {"Ctrl-Up", Down(VkUp, 0x48, 0, LeftCtrl | Enhanced), 0x8D00},
      {"F11", Down(0x7A, 0x57, 0), 0x8500},
      {"Ctrl-F12", Down(0x7B, 0x58, 0, LeftCtrl), 0x8A00},
      {"Ctrl-F1", Down(VkF1, 0x3B, 0, RightCtrl), 0x5E00},
      {"Shift-Up", Down(VkUp, 0x48, 0, Shift | Enhanced), keys::Up},
      {"Alt-PgDn, a key without a command", Down(VkNext, 0x51, 0, LeftAlt | Enhanced), keys::Unknown},
      {"Alt-F1", Down(VkF1, 0x3B, 0, LeftAlt), keys::Unknown},
      {"Alt-Enter", Down(VkReturn, 0x1C, u'\r', LeftAlt), 0x1C00},
      {"Alt-1", Down('1', 0x02, u'1', LeftAlt), 0x0200},
      // Letters by their character, as on a terminal, whatever key of the layout types them.
      {"a on an AZERTY keyboard", Down('A', 0x10, u'a'), 0x1E61},
      {"z on a QWERTZ keyboard", Down('Z', 0x15, u'z'), 0x2C7A},
      // AltGr is Ctrl with the right Alt: it types a character, here @ on a German keyboard.
      {"AltGr-Q", Down('Q', 0x10, u'@', RightAlt | LeftCtrl), 0x0340},
      // Other characters through code page 437, with scan code 0; below 32 they stay characters.
      {"é", Down(0, 0, u'é'), 0x0082},
      {"§", Down(0, 0, u'§'), 0x0015},
      {"─ pasted", Down(0, 0, u'─'), 0x00C4},
      {"a character code page 437 has not", Down(0, 0, u'€'), std::nullopt},
      {"half of a character beyond U+FFFF", Down(0, 0, 0xD83D), std::nullopt},
      {"neither scan code nor character", Down(0, 0, 0), keys::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyWordOfEvent(c.event), c.word) << c.name;
}

TEST(WindowsConsoleKeys, ReleasesAndModifiersGiveNoKey) {
  ConsoleKeyEvent release = Down('A', 0x1E, u'a');
  release.keyDown = false;
  EXPECT_EQ(KeyWordOfEvent(release), std::nullopt);
  EXPECT_EQ(KeyWordOfEvent(Down(VkShift, 0x2A, 0, Shift)), std::nullopt);
  EXPECT_EQ(KeyWordOfEvent(Down(VkControl, 0x1D, 0, LeftCtrl)), std::nullopt);
  EXPECT_EQ(KeyWordOfEvent(Down(VkMenu, 0x38, 0, LeftAlt)), std::nullopt);
}

TEST(WindowsConsoleKeys, AltWithKeypadDigitsComposesACharacter) {
  // Alt held, keypad 1 3 0 (é in code page 437 is 130), then Alt let go with the character.
  EXPECT_EQ(KeyWordOfEvent(Down(0x61, 0x4F, 0, LeftAlt)), std::nullopt);
  EXPECT_EQ(KeyWordOfEvent(Down(0x63, 0x51, 0, LeftAlt)), std::nullopt);
  EXPECT_EQ(KeyWordOfEvent(Down(0x60, 0x52, 0, LeftAlt)), std::nullopt);
  ConsoleKeyEvent altUp = Down(VkMenu, 0x38, u'é');
  altUp.keyDown = false;
  EXPECT_EQ(KeyWordOfEvent(altUp), 0x0082);
}

}  // namespace
}  // namespace selfdoc
