// A document's line data as text for a reader: the bytes `selfdoc extract` gives, and what the
// viewer writes where there is no screen to show the document on.
#pragma once

#include <string>
#include <string_view>

namespace selfdoc {

// `data`, a piece of a document's line data, as text: each byte as its glyph (UTF-8, or its ASCII
// stand-in where the reader cannot take UTF-8), each line's NUL as LF.
std::string DocumentText(std::string_view data, bool utf8);

}  // namespace selfdoc
