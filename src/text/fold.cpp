#include "text/fold.hpp"

#include <cstring>

namespace selfdoc {

const std::array<uint8_t, 38> FoldTable = {
    0x80, 0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49,
    0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99,
    0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};

uint8_t FoldByte(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 0x20);
  if (byte >= 0x80 && byte <= 0xA5) return FoldTable[byte - 0x80];
  return byte;
}

std::string FoldUpper(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<uint8_t>(c)));
  return folded;
}

namespace {

constexpr uint64_t Ones = 0x0101010101010101;
constexpr uint64_t HighBits = 0x80 * Ones;

// The eight bytes of a word with a-z made A-Z and every other byte as it was. The sums are taken
// on seven bits, so that no byte carries into its neighbour and byte order does not matter.
uint64_t FoldLettersInWord(uint64_t word) {
  const uint64_t low = word & ~HighBits;
  const uint64_t fromA = low + (0x80 - 'a') * Ones;     // high bit set where the byte >= 'a'
  const uint64_t pastZ = low + (0x80 - 'z' - 1) * Ones;  // high bit set where the byte > 'z'
  return word ^ ((fromA & ~pastZ & ~word & HighBits) >> 2);
}

}  // namespace

void FoldUpperLine(const uint8_t* line, uint8_t* dest, std::size_t count) {
  // Letters a-z eight bytes at a time in a 64-bit word, without a branch, so that the pass is fast
  // whether the compiler vectorises it or not; the rare bytes of the folding table in a second
  // pass, only where the first saw any byte of 0x80 or more.
  uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, line + i, 8);
    seen |= word;
    word = FoldLettersInWord(word);
    std::memcpy(dest + i, &word, 8);
  }
  for (; i < count; ++i) {
    seen |= line[i];
    dest[i] = static_cast<uint8_t>(FoldLettersInWord(line[i]));
  }
  if ((seen & HighBits) == 0) return;
  for (i = 0; i < count; ++i) {
    if (dest[i] >= 0x80 && dest[i] <= 0xA5) dest[i] = FoldTable[dest[i] - 0x80];
  }
}

int FindInLine(std::string_view pattern, const uint8_t* text, std::size_t length) {
  if (pattern.empty() || length < pattern.size()) return -1;
  const void* found = memmem(text, length, pattern.data(), pattern.size());
  return found ? static_cast<int>(static_cast<const uint8_t*>(found) - text) : -1;
}

}  // namespace selfdoc
