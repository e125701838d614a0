// What a terminal can show, decided from its environment: glyphs, colours, 24-bit colour.
#pragma once

namespace selfdoc {

struct TerminalCaps {
  bool utf8 = true;         // glyphs as UTF-8; otherwise ASCII stand-ins
  bool truecolor = false;   // the exact VGA palette through 24-bit colour
  bool monochrome = false;  // no colours: normal, bold, underline and reverse instead
};

// The capabilities for TERM, NO_COLOR and COLORTERM (null where unset) and the locale's UTF-8.
// A set, non-empty NO_COLOR or a terminal without colours (vt100, vt220, *-mono, *-m) is
// monochrome; COLORTERM truecolor or 24bit gives the exact palette.
TerminalCaps DecideTerminalCaps(const char* term, const char* noColor, const char* colorTerm, bool utf8Locale);

// True when the terminal cannot address its cursor (TERM unset, empty or "dumb").
bool TerminalIsDumb(const char* term);

}  // namespace selfdoc
