// How wide laid-out text is, and where text without blanks may break: the one measure of what
// the packer lays out (--wrap and --width, the Markdown layout's words, cells, markers and
// frames), so that all of it is fitted by the same count. Text is UTF-8, measured in terminal
// columns by the width table the viewer shows it by (base/unicode.hpp): a code page 437 page is
// laid out as the UTF-8 of its glyphs, each of which takes a column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selfdoc {

// The columns `text` takes.
int TextWidth(std::string_view text);

// The bytes of the longest start of `text` that takes at most `columns` (whole characters).
std::size_t FittingStart(std::string_view text, int columns);

// `text` with blanks after it to `width` columns; a wider text comes back unchanged.
std::string PaddedRight(std::string_view text, int width);

// `text` centred in `width` columns, an odd blank going to the right; a wider text comes back
// unchanged.
std::string Centred(std::string_view text, int width);

// `text` with blanks before it to `width` columns; a wider text comes back unchanged.
std::string PaddedLeft(std::string_view text, int width);

// Whether a line may break between two characters that no blank separates (each given by its
// first code point), as Chinese and Japanese break: between two ideographs or kana, after
// closing punctuation that follows one and before opening punctuation that comes before one,
// but never before closing punctuation (、。」）) nor after opening punctuation (「（).
bool BreaksBetween(char32_t before, char32_t after);

}  // namespace selfdoc
