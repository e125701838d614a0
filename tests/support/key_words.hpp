// Key words for the tests' keyboard scripts: a character, a letter with Ctrl or Alt, a typed text,
// and the keys without a command that more than one keyboard's table names.
#pragma once

#include <string>
#include <vector>

#include "base/keys.hpp"

namespace selfdoc::testing {

// The key word of an ASCII character as the keyboard gives it (Char('f') is 0x2166); a character
// of code page 437 above 127 has scan code 0.
KeyWord Char(char c);
// The key word of a letter typed with Ctrl: its key's scan code and its control byte (Ctrl('y')
// is 0x1519).
KeyWord Ctrl(char letter);
// The key word of a key typed with Alt: its scan code and character 0 (Alt('f') is 0x2100).
KeyWord Alt(char key);
// The key words of a typed text.
std::vector<KeyWord> Typed(const std::string& text);

// Keys that no command is bound to.
namespace unbound {
constexpr KeyWord F2 = 0x3C00;
constexpr KeyWord F11 = 0x8500;
constexpr KeyWord CtrlF1 = 0x5E00;
constexpr KeyWord CtrlUp = 0x8D00;
constexpr KeyWord CtrlDown = 0x9100;
}  // namespace unbound

}  // namespace selfdoc::testing
