#include "base/attributes.hpp"

namespace selfdoc {

uint8_t MapAttr(uint8_t attr, bool monochrome) {
  if (!monochrome) return attr;
  const int background = (attr >> 4) & 0x07;
  const int foreground = attr & 0x0F;
  uint8_t mapped;
  if (background >= 2 || (background == 1 && foreground == 0)) {
    mapped = mono::Reverse;
  } else if (foreground == 0) {
    mapped = mono::Blank;
  } else if (foreground == 1) {
    mapped = mono::Underline;
  } else if (foreground <= 13) {
    mapped = mono::Normal;
  } else {
    mapped = mono::Bright;
  }
  return static_cast<uint8_t>(mapped | (attr & BlinkBit));
}

}  // namespace selfdoc
