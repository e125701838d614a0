/*
 * Builds key words by pairing the scan code looked up for a character with the character byte that
 * the modifier leaves.
 */
#include "key_words.hpp"

namespace selfdoc::testing {

KeyWord Char(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return MakeKey(ScanCodeOfAscii(byte), byte);
}

KeyWord Ctrl(char letter) {
  const auto byte = static_cast<uint8_t>(letter);
  // Ctrl keeps the low five bits: 'y' is 0x79 and gives 0x19.
  return MakeKey(ScanCodeOfAscii(byte), static_cast<uint8_t>(byte & 0x1F));
}

KeyWord Alt(char key) { return MakeKey(ScanCodeOfAscii(static_cast<uint8_t>(key)), 0); }

std::vector<KeyWord> Typed(const std::string& text) {
  std::vector<KeyWord> keys;
  for (char c : text) keys.push_back(Char(c));
  return keys;
}

}  // namespace selfdoc::testing
