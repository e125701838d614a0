#include "pack/markdown/glyph_conversion.hpp"

#include <algorithm>

namespace selfdoc {
namespace {

bool BeginsACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

InputPosition Advanced(InputPosition where, std::string_view passed) {
  for (const char byte : passed) {
    if (byte == '\n') {
      ++where.line;
      where.column = 1;
    } else if (BeginsACharacter(byte)) {
      ++where.column;
    }
  }
  return where;
}

}  // namespace selfdoc
