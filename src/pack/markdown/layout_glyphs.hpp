// The glyphs that the Markdown layout adds to a page, in UTF-8 as the layout holds its text. Each
// has a code page 437 glyph, above 0x7F or in ASCII, none from the control range: a code page
// 437 page stores them as those bytes, and printing writes a line's bytes unchanged, so a bullet
// must never reach a printer as a BEL or a TAB. A UTF-8 page stores them as they are.
#pragma once

#include <string_view>

namespace selfdoc::glyphs {

// The double-line box around a title.
constexpr std::string_view DoubleTopLeft = "╔";
constexpr std::string_view DoubleTopRight = "╗";
constexpr std::string_view DoubleBottomLeft = "╚";
constexpr std::string_view DoubleBottomRight = "╝";
constexpr std::string_view DoubleVertical = "║";
constexpr std::string_view DoubleHorizontal = "═";

// Single lines: rules, the quote bar and the frames of tables.
constexpr std::string_view Horizontal = "─";
constexpr std::string_view Vertical = "│";
constexpr std::string_view TopLeft = "┌";
constexpr std::string_view TopTee = "┬";
constexpr std::string_view TopRight = "┐";
constexpr std::string_view LeftTee = "├";
constexpr std::string_view Cross = "┼";
constexpr std::string_view RightTee = "┤";
constexpr std::string_view BottomLeft = "└";
constexpr std::string_view BottomTee = "┴";
constexpr std::string_view BottomRight = "┘";

// List bullets by depth, as a browser draws them: a disc, a circle, a square.
constexpr std::string_view Disc = "∙";
constexpr std::string_view Circle = "o";
constexpr std::string_view Square = "■";
// The tick of a done task: [√].
constexpr std::string_view Check = "√";
// Before each further piece of an address too long for the viewer to scroll to its end.
constexpr std::string_view Continued = "»";

}  // namespace selfdoc::glyphs
