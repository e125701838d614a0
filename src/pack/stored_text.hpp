// Stored text turned from code page 437 into UTF-8, as the text streams: when the text first
// needs UTF-8, whatever the stages hold and what was written so far becomes UTF-8 too.
#pragma once

#include <string>
#include <string_view>

namespace selfdoc {

// Code page 437 text as UTF-8: each byte its glyph, but the NULs that end lines and a tab, which
// a UTF-8 document keeps as they are (the viewer shows a tab as its glyph).
std::string Cp437AsUtf8(std::string_view stored);

}  // namespace selfdoc
