// The attribute byte of a cell: bits 0-2 foreground, bit 3 intensity, bits 4-6 background, bit 7
// blink.
#pragma once

#include <cstdint>

namespace selfdoc {

// The VGA's 16 colours, in PC order (1 blue, 4 red, 6 brown ...): the colours the documents are made in.
struct Rgb {
  uint8_t r, g, b;
};
inline constexpr Rgb VgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// The blink bit of an attribute.
constexpr uint8_t BlinkBit = 0x80;

// The attributes of a monochrome screen, which MapAttr gives (with blink kept).
namespace mono {
constexpr uint8_t Blank = 0x00;  // nothing shows: its characters are drawn as spaces
constexpr uint8_t Underline = 0x01;
constexpr uint8_t Normal = 0x07;
constexpr uint8_t Bright = 0x0F;
constexpr uint8_t Reverse = 0x70;
}  // namespace mono

// The attribute as the screen can show it: unchanged on a colour screen; on a monochrome one
// one of normal, bright, reverse, underline or blank, with blink kept.
uint8_t MapAttr(uint8_t attr, bool monochrome);

}  // namespace selfdoc
