#include "base/keys.hpp"

#include <array>
#include <string_view>

#include "base/utf8.hpp"

namespace selfdoc {
namespace {

constexpr std::array<uint8_t, 128> ScanCodeTable() {
  std::array<uint8_t, 128> table{};
  const auto row = [&table](std::string_view keys, int firstScan) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      table[static_cast<uint8_t>(keys[i])] = static_cast<uint8_t>(firstScan + static_cast<int>(i));
    }
  };
  row("1234567890-=", 2);
  row("!@#$%^&*()_+", 2);
  row("qwertyuiop[]", 16);
  row("QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", 30);
  row("ASDFGHJKL:\"~", 30);
  row("\\", 43);
  row("|", 43);
  row("zxcvbnm,./", 44);
  row("ZXCVBNM<>?", 44);
  row(" ", 57);
  for (int control = 1; control <= 26; ++control) table[static_cast<std::size_t>(control)] = table['a' + control - 1];
  return table;
}
constexpr std::array<uint8_t, 128> ScanCodes = ScanCodeTable();

}  // namespace

uint8_t ScanCodeOfAscii(uint8_t character) { return character < 0x80 ? ScanCodes[character] : 0; }

KeyEvent KeyEvent::Typed(char32_t character) {
  KeyEvent event{Kind::Text, 0, {}};
  AppendUtf8(event.text, character);
  return event;
}

}  // namespace selfdoc
