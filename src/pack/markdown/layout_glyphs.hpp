// The code page 437 glyphs that the Markdown layout adds to a page. All come from above 0x7F or
// from ASCII, none from the control range: printing writes a line's bytes unchanged, so a bullet
// must never reach a printer as a BEL or a TAB.
#pragma once

namespace selfdoc::glyphs {

// The double-line box around a title.
constexpr char DoubleTopLeft = '\xC9';      // ╔
constexpr char DoubleTopRight = '\xBB';     // ╗
constexpr char DoubleBottomLeft = '\xC8';   // ╚
constexpr char DoubleBottomRight = '\xBC';  // ╝
constexpr char DoubleVertical = '\xBA';     // ║
constexpr char DoubleHorizontal = '\xCD';   // ═

// Single lines: rules, the quote bar and the frames of tables.
constexpr char Horizontal = '\xC4';   // ─
constexpr char Vertical = '\xB3';     // │
constexpr char TopLeft = '\xDA';      // ┌
constexpr char TopTee = '\xC2';       // ┬
constexpr char TopRight = '\xBF';     // ┐
constexpr char LeftTee = '\xC3';      // ├
constexpr char Cross = '\xC5';        // ┼
constexpr char RightTee = '\xB4';     // ┤
constexpr char BottomLeft = '\xC0';   // └
constexpr char BottomTee = '\xC1';    // ┴
constexpr char BottomRight = '\xD9';  // ┘

// List bullets by depth, as a browser draws them: a disc, a circle, a square.
constexpr char Disc = '\xF9';    // ∙
constexpr char Circle = 'o';
constexpr char Square = '\xFE';  // ■
// The tick of a done task: [√].
constexpr char Check = '\xFB';  // √
// Before each further piece of an address too long for the viewer to scroll to its end.
constexpr char Continued = '\xAF';  // »

}  // namespace selfdoc::glyphs
