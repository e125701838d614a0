// The document's text written out: as printing writes it (the command PrintDocument, in
// command_table.hpp), and as a reader without a screen gets it.
#pragma once

#include <cstdint>

#include "base/byte_io.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Writes the bytes of the NUL-terminated line, without the NUL.
void WriteLineText(ByteSink& output, const uint8_t* line);

// The document's text for a reader without a screen, the bytes `selfdoc extract` gives: every
// character of each line as its glyph (UTF-8, or its ASCII stand-in), each line ended by LF.
void WriteDocumentText(Document& document, bool utf8, ByteSink& output);

}  // namespace selfdoc
