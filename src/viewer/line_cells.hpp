// A document line as the screen shows it: the one place that turns a line's bytes into cells, for
// drawing, the match's highlight and the columns of a search. A code page 437 line is a cell a
// byte, each its glyph; a UTF-8 line a cell a character (a wide one two), its control characters
// as their code page 437 glyphs (C0) or U+FFFD (DEL and C1), as are bytes that are not UTF-8, so
// that nothing of a document reaches the terminal as a control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/screen.hpp"

namespace selfdoc {

// The cells of the NUL-terminated `line` from column `firstCol` (from 1) on, `count` of them, in
// `attr`: blanks past the line's end, and a blank for a wide character that either edge cuts.
std::vector<Cell> LineCells(const uint8_t* line, bool utf8, int firstCol, int count, uint8_t attr);

// The column (from 1) at which byte `offset` of the line begins: the character that holds it.
int ColumnOfOffset(const uint8_t* line, bool utf8, std::size_t offset);

}  // namespace selfdoc
