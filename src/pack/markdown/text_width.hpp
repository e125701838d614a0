// How wide the layout's text is: the one measure of everything the layout places, so that
// words, cells, markers and frames are fitted by the same count. Laid-out text is held as it is
// stored: today code page 437, one byte a character and a column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selfdoc {

// The columns `stored` takes.
int TextWidth(std::string_view stored);

// The bytes of the longest start of `stored` that takes at most `columns` (whole characters).
std::size_t FittingStart(std::string_view stored, int columns);

// `stored` with blanks after it to `width` columns; a wider text comes back unchanged.
std::string PaddedRight(std::string_view stored, int width);

// `stored` centred in `width` columns, an odd blank going to the right; a wider text comes back
// unchanged.
std::string Centred(std::string_view stored, int width);

// `stored` with blanks before it to `width` columns; a wider text comes back unchanged.
std::string PaddedLeft(std::string_view stored, int width);

}  // namespace selfdoc
