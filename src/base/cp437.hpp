// Code page 437: the glyph every byte stands for, and the byte of every character that has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selfdoc {

// The Unicode code point of the glyph of a byte. The control range has its pictures
// (0x01 smiley, 0x18 arrow up, 0x7F house); 0x00 and 0xFF show as blanks (U+0020, U+00A0).
char32_t GlyphCodePoint(uint8_t byte);

// The glyph of a byte, encoded as UTF-8 (one to three bytes).
std::string_view GlyphUtf8(uint8_t byte);

// A printable ASCII character that stands in for the glyph where the terminal cannot show UTF-8
// (box drawing as + - |, accented letters as their plain letter, the rest as a close shape).
char AsciiStandIn(uint8_t byte);

// Console or printed text for a terminal: every byte as its glyph, except CR and LF, which keep
// moving the cursor. No byte of the text reaches the terminal as a control.
std::string GlyphText(std::string_view text, bool utf8);

// A file name (UTF-8 as the file system holds it) as code page 437 text for messages; what has
// no glyph shows as "?".
std::string FileNameAsText(std::string_view name);

// The byte whose glyph is the code point, if code page 437 has it. Printable ASCII maps to itself;
// U+0000 to U+001F and U+007F have no byte here (they are controls, not glyphs).
std::optional<uint8_t> Cp437FromCodePoint(char32_t codePoint);
// The byte of a character given as UTF-8, if it is one code point that code page 437 has.
std::optional<uint8_t> Cp437FromUtf8(std::string_view character);

}  // namespace selfdoc
