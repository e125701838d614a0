// The key words of the Windows console's key events: the records as the console gives them for
// each kind of key, and the events that give no key; and the events of the console's input
// records, a new size of the window among them.
#include "windows/console_keys.hpp"
#include "windows/console_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "key_words.hpp"

namespace selfdoc {
namespace {

using testing::Alt;
using testing::Char;
using testing::Ctrl;
namespace unbound = testing::unbound;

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

std::optional<KeyEvent> Key(KeyWord word) { return KeyEvent::Pressed(word); }
std::optional<KeyEvent> Text(char32_t character) { return KeyEvent::Typed(character); }
const std::optional<KeyEvent> NoKey;

// The event as "key 0x1E61", "text é" or "no key", for comparing and for the messages.
std::string Described(const std::optional<KeyEvent>& event) {
  if (!event) return "no key";
  if (event->kind == KeyEvent::Kind::Text) return "text " + event->text;
  char word[8];
  std::snprintf(word, sizeof word, "0x%04X", event->word);
  return (event->kind == KeyEvent::Kind::Key ? "key " : "other ") + std::string(word);
}

struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::optional<KeyEvent> expected;
};

TEST(WindowsConsoleKeys, KeyEventsGiveThePcKeyWords) {
  const Case cases[] = {
      {"a", Down('A', 0x1E, u'a'), Key(Char('a'))},
      {"F", Down('F', 0x21, u'F', Shift), Key(Char('F'))},
      {"space", Down(' ', 0x39, u' '), Key(Char(' '))},
      {"Esc", Down(VkEscape, 0x01, 0x1B), Key(keys::Esc)},
      // Wine's console leaves Esc's character out; a key sent by a program may have no scan code.
      {"Esc without its character", Down(VkEscape, 0x01, 0), Key(keys::Esc)},
      {"Esc without a scan code", Down(VkEscape, 0, 0x1B), Key(keys::Esc)},
      {"PgDn without a scan code", Down(VkNext, 0, 0), Key(keys::PgDn)},
      {"Ctrl-Enter", Down(VkReturn, 0x1C, u'\n', LeftCtrl), Key(MakeKey(ScanCode(keys::Enter), '\n'))},
      {"Ctrl-[, the other key of character 27", Down(0xDB, 0x1A, 0x1B, LeftCtrl), Key(0x1A1B)},
      {"Enter", Down(VkReturn, 0x1C, u'\r'), Key(keys::Enter)},
      {"keypad Enter", Down(VkReturn, 0x1C, u'\r', Enhanced), Key(keys::Enter)},
      {"Backspace", Down(VkBack, 0x0E, 0x08), Key(keys::Backspace)},
      {"Tab", Down(VkTab, 0x0F, u'\t'), Key(keys::Tab)},
      {"Ctrl-F", Down('F', 0x21, 0x06, LeftCtrl), Key(Ctrl('f'))},
      {"Ctrl-C, with processed input off", Down('C', 0x2E, 0x03, LeftCtrl), Key(Ctrl('c'))},
      {"Ctrl-2, which types no character", Down('2', 0x03, 0, LeftCtrl), Key(0x0300)},
      {"Up", Down(VkUp, 0x48, 0, Enhanced), Key(keys::Up)},
      {"PgDn", Down(VkNext, 0x51, 0, Enhanced), Key(keys::PgDn)},
      {"keypad PgUp, Num Lock off", Down(VkPrior, 0x49, 0), Key(keys::PgUp)},
      {"F1", Down(VkF1, 0x3B, 0), Key(keys::F1)},
      {"Alt-X", Down('X', 0x2D, u'x', LeftAlt), Key(keys::AltX)},
      {"right Alt-X", Down('X', 0x2D, u'x', RightAlt), Key(keys::AltX)},
      {"Alt-Shift-X", Down('X', 0x2D, u'X', LeftAlt | Shift), Key(keys::AltX)},
      {"Alt-X with no character", Down('X', 0x2D, 0, LeftAlt), Key(keys::AltX)},
      {"Ctrl-Home", Down(VkHome, 0x47, 0, LeftCtrl | Enhanced), Key(keys::CtrlHome)},
      {"Ctrl-End", Down(VkEnd, 0x4F, 0, RightCtrl | Enhanced), Key(keys::CtrlEnd)},
      {"Ctrl-PgUp", Down(VkPrior, 0x49, 0, LeftCtrl | Enhanced), Key(keys::CtrlPgUp)},
      {"Ctrl-PgDn", Down(VkNext, 0x51, 0, LeftCtrl | Enhanced), Key(keys::CtrlPgDn)},
      {"Ctrl-Left", Down(VkLeft, 0x4B, 0, LeftCtrl | Enhanced), Key(keys::CtrlLeft)},
      {"Ctrl-Right", Down(VkRight, 0x4D, 0, LeftCtrl | Enhanced), Key(keys::CtrlRight)},
      {"Ctrl-Up", Down(VkUp, 0x48, 0, LeftCtrl | Enhanced), Key(unbound::CtrlUp)},
      {"F11", Down(0x7A, 0x57, 0), Key(unbound::F11)},
      {"Ctrl-F12", Down(0x7B, 0x58, 0, LeftCtrl), Key(0x8A00)},
      {"Ctrl-F1", Down(VkF1, 0x3B, 0, RightCtrl), Key(unbound::CtrlF1)},
      {"Shift-Up", Down(VkUp, 0x48, 0, Shift | Enhanced), Key(keys::Up)},
      {"Alt-PgDn, a key without a command", Down(VkNext, 0x51, 0, LeftAlt | Enhanced), Key(keys::Unknown)},
      {"Alt-F1", Down(VkF1, 0x3B, 0, LeftAlt), Key(keys::Unknown)},
      {"Alt-Enter", Down(VkReturn, 0x1C, u'\r', LeftAlt), Key(MakeKey(ScanCode(keys::Enter), 0))},
      {"Alt-1", Down('1', 0x02, u'1', LeftAlt), Key(Alt('1'))},
      // Letters by their character, as on a terminal, whatever key of the layout types them.
      {"a on an AZERTY keyboard", Down('A', 0x10, u'a'), Key(Char('a'))},
      {"z on a QWERTZ keyboard", Down('Z', 0x15, u'z'), Key(Char('z'))},
      {"Ctrl-A on an AZERTY keyboard", Down('A', 0x10, 0x01, LeftCtrl), Key(Ctrl('a'))},
      {"Alt-X on a Cyrillic layout", Down('X', 0x2D, u'ч', LeftAlt), Key(keys::AltX)},
      // The keypad's digits keep the keypad's scan codes: 7 is Home's with its digit.
      {"keypad 7, Num Lock on", Down(0x67, 0x47, u'7'), Key(MakeKey(scan::Home, '7'))},
      {"keypad 3, Num Lock on", Down(0x63, 0x51, u'3'), Key(MakeKey(scan::PgDn, '3'))},
      // AltGr is Ctrl with the right Alt: it types a character, here @ on a German keyboard.
      {"AltGr-Q", Down('Q', 0x10, u'@', RightAlt | LeftCtrl), Key(Char('@'))},
      // Other characters are text, also where their code page 437 glyph is in the control range.
      {"é", Down(0, 0, u'é'), Text(U'é')},
      {"§", Down(0, 0, u'§'), Text(U'§')},
      {"─ pasted", Down(0, 0, u'─'), Text(U'─')},
      {"a character code page 437 has not", Down(0, 0, u'€'), Text(U'€')},
      {"a C1 control", Down(0, 0, 0x9B), NoKey},
      {"half of a character beyond U+FFFF, alone", Down(0, 0, 0xD83D), NoKey},
      {"neither scan code nor character", Down(0, 0, 0), Key(keys::Unknown)},
  };
  for (const Case& c : cases) EXPECT_EQ(Described(KeyOfEvent(c.event)), Described(c.expected)) << c.name;
}

TEST(WindowsConsoleKeys, ReleasesAndModifiersGiveNoKey) {
  ConsoleKeyEvent release = Down('A', 0x1E, u'a');
  release.keyDown = false;
  EXPECT_EQ(Described(KeyOfEvent(release)), "no key");
  EXPECT_EQ(Described(KeyOfEvent(Down(VkShift, 0x2A, 0, Shift))), "no key");
  EXPECT_EQ(Described(KeyOfEvent(Down(VkControl, 0x1D, 0, LeftCtrl))), "no key");
  EXPECT_EQ(Described(KeyOfEvent(Down(VkMenu, 0x38, 0, LeftAlt))), "no key");
}

TEST(WindowsConsoleKeys, AltWithKeypadDigitsComposesACharacter) {
  // Alt held, keypad 1 3 0 (é in code page 437 is 130), then Alt let go with the character.
  EXPECT_EQ(Described(KeyOfEvent(Down(0x61, 0x4F, 0, LeftAlt))), "no key");
  EXPECT_EQ(Described(KeyOfEvent(Down(0x63, 0x51, 0, LeftAlt))), "no key");
  EXPECT_EQ(Described(KeyOfEvent(Down(0x60, 0x52, 0, LeftAlt))), "no key");
  ConsoleKeyEvent altUp = Down(VkMenu, 0x38, u'é');
  altUp.keyDown = false;
  EXPECT_EQ(Described(KeyOfEvent(altUp)), "text é");
}

ConsoleKeyEvent Released(ConsoleKeyEvent event) {
  event.keyDown = false;
  return event;
}

std::vector<std::string> AllEvents(ConsoleEvents& events) {
  std::vector<std::string> described;
  while (const std::optional<KeyEvent> event = events.Next()) {
    described.push_back(event->kind == KeyEvent::Kind::Resize
                            ? "resize " + std::to_string(event->rows) + "x" + std::to_string(event->cols)
                            : Described(event));
  }
  return described;
}

// Wine sends no window size events: this is where following the window's size is tested.
TEST(WindowsConsoleEvents, RecordsGiveTheirKeysAndTheWindowsNewSizeInOrder) {
  ConsoleEvents events(ScreenSize{25, 80});
  events.AddKey(Down(VkNext, 0x51, 0), 1);
  events.AddKey(Released(Down(VkNext, 0x51, 0)), 1);
  events.AddWindowSize(30, 100);
  events.AddWindowSize(30, 100);  // the same size again: nothing new
  events.AddKey(Down('A', 0x1E, u'a'), 3);  // a key held down, as one record
  events.AddWindowSize(1, 300);             // within the screen's limits: 2 rows, 255 columns
  events.AddWindowSize(25, 80);
  EXPECT_EQ(AllEvents(events), (std::vector<std::string>{"key 0x5100", "resize 30x100", "key 0x1E61", "key 0x1E61",
                                                          "key 0x1E61", "resize 2x255", "resize 25x80"}));
}

// A character beyond U+FFFF comes as its two surrogates, each pressed and released (as a paste or
// an emoji picker types it); a half without the other is dropped.
TEST(WindowsConsoleEvents, SurrogatePairsAreOneCharacter) {
  ConsoleEvents events(ScreenSize{25, 80});
  for (const char16_t unit : {char16_t{0xD83D}, char16_t{0xDE00}}) {
    events.AddKey(Down(0, 0, unit), 1);
    events.AddKey(Released(Down(0, 0, unit)), 1);
  }
  events.AddKey(Down(0, 0, 0xDE00), 1);  // a second half alone
  events.AddKey(Down(0, 0, 0xD83D), 1);  // a first half, then a key
  events.AddKey(Down('A', 0x1E, u'a'), 1);
  events.AddKey(Down(0, 0, 0xDE00), 1);
  EXPECT_EQ(AllEvents(events), (std::vector<std::string>{"text \U0001F600", "key 0x1E61"}));
}

TEST(WindowsConsoleEvents, AnEscThatStopsAPrintIsTakenOutAndTheOtherKeysStay) {
  ConsoleEvents events(ScreenSize{25, 80});
  EXPECT_FALSE(events.TakeEsc());
  events.AddKey(Down(VkNext, 0x51, 0), 1);
  events.AddKey(Down(VkEscape, 0x01, 0), 1);
  events.AddKey(Down('A', 0x1E, u'a'), 1);
  events.AddKey(Down(VkEscape, 0x01, 0x1B), 1);
  EXPECT_TRUE(events.TakeEsc());
  EXPECT_EQ(AllEvents(events), (std::vector<std::string>{"key 0x5100", "key 0x1E61", "key 0x011B"}));
}

}  // namespace
}  // namespace selfdoc
