// Indentation of laid-out blocks: the prefixes of list items, quotes and code, and how far a
// page may be indented before its text would grow too narrow.
#pragma once

#include <string_view>

#include "pack/markdown/inline_text.hpp"

namespace selfdoc {

// How many columns text `width` columns wide may still be indented so as to keep half the
// page's width, or the whole of a page too narrow for that: deeper nesting is then laid out
// without further indentation, so that its lines stay within the page.
int IndentRoom(int width, int pageWidth);

// The lines with `first` in front of the first one and `rest` in front of each other one; an
// empty line gets its prefix without trailing blanks.
PageLines Prefixed(PageLines lines, std::string_view first, std::string_view rest);

}  // namespace selfdoc
