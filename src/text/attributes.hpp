// The attribute byte of a cell: bits 0-2 foreground, bit 3 intensity, bits 4-6 background, bit 7
// blink.
#pragma once

#include <cstdint>

namespace selfdoc {

// The attribute as the screen can show it: unchanged on a colour screen; on a monochrome one
// one of normal, bright, reverse, underline or blank, with blink kept.
uint8_t MapAttr(uint8_t attr, bool monochrome);

}  // namespace selfdoc
