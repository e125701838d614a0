// A document line as the screen shows it: the one place that turns a line's bytes into cells, for
// drawing, the match's highlight and the columns of a search. A code page 437 line is a cell a
// byte, each its glyph; a UTF-8 line a cell a character (a wide one two), each as it shows
// (base/shown_text.hpp), so that nothing of a document reaches the terminal as a control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <string_view>

#include "base/doc_format.hpp"
#include "base/unicode.hpp"
#include "screen/screen.hpp"

namespace selfdoc {

// The cell of the UTF-8 character `character` at the start of `text`, in `attr`: as it shows, wide
// or of uncertain width as it is. A wide one's second cell is Cell("", attr, Cell::WideContinued).
Cell CharacterCell(std::string_view text, const TextCharacter& character, uint8_t attr);

// Fills `cells` with those of the NUL-terminated `line` from column `firstCol` (from 1) on, in
// `attr`: blanks past the line's end, and a blank for a wide character that either edge cuts.
void LineCells(std::span<Cell> cells, const uint8_t* line, TextEncoding encoding, int firstCol, uint8_t attr);

// The column (from 1) at which byte `offset` of the line begins: the character that holds it.
int ColumnOfOffset(const uint8_t* line, TextEncoding encoding, std::size_t offset);

// The columns that bytes [offset, offset + length) of the line take, whole characters each.
int ColumnsOfBytes(const uint8_t* line, TextEncoding encoding, std::size_t offset, std::size_t length);

}  // namespace selfdoc
