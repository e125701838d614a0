#include "text/attributes.hpp"

namespace selfdoc {

uint8_t MapAttr(uint8_t attr, bool monochrome) {
  if (!monochrome) return attr;
  const int background = (attr >> 4) & 0x07;
  const int foreground = attr & 0x0F;
  uint8_t mapped;
  if (background >= 2 || (background == 1 && foreground == 0)) {
    mapped = 0x70;
  } else if (foreground == 0) {
    mapped = 0x00;
  } else if (foreground == 1) {
    mapped = 0x01;
  } else if (foreground <= 13) {
    mapped = 0x07;
  } else {
    mapped = 0x0F;
  }
  return static_cast<uint8_t>(mapped | (attr & 0x80));
}

}  // namespace selfdoc
