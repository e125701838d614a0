// A document's line data as text for a reader: the bytes `selfdoc extract` gives, and what the
// viewer writes where there is no screen to show the document on.
#pragma once

#include <string>
#include <string_view>

#include "base/doc_format.hpp"

namespace selfdoc {

// `data`, a piece of a document's line data in `encoding`, as text, each line's NUL as LF: UTF-8
// as stored; code page 437 each byte as its glyph (UTF-8, or its ASCII stand-in where the reader
// cannot take UTF-8).
std::string DocumentText(std::string_view data, TextEncoding encoding, bool utf8);

}  // namespace selfdoc
