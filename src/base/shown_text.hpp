// A document's text as a screen shows it, in one place for the viewer's cells, its print to a
// terminal and a terminal without UTF-8: nothing of a document reaches a terminal as a control.
// In a code page 437 document every byte is its glyph; in a UTF-8 document C0 controls show as
// their code page 437 glyphs, and DEL, C1 controls and bytes that are not UTF-8 as U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "base/doc_format.hpp"
#include "base/unicode.hpp"

namespace selfdoc {

constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// What a character of a UTF-8 text (`text` starting with it, NextCharacter's `character`) shows as.
std::string_view ShownCharacter(std::string_view text, const TextCharacter& character);

// The ASCII form of a character (UTF-8) for a terminal without UTF-8: the stand-in of its code
// page 437 glyph, else its letter without diacritical marks where that is ASCII, else "?".
char AsciiForm(std::string_view character);

// Text of a document in `encoding` as a terminal is to be sent it: every character as it shows
// (as UTF-8, or one ASCII form a column), but CR and LF, which keep moving the cursor.
std::string TerminalText(std::string_view text, TextEncoding encoding, bool utf8);

}  // namespace selfdoc
