// Printing the whole document to the printer, a file or the standard output.
#pragma once

#include <cstdint>

#include "base/byte_io.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Asks for the device ("PRN" offered) and writes every line to it, CR LF after each and one form
// feed at the end. A device that cannot be opened is silently ignored, and so is the document's
// own file; an output error ends the program with the run-time error.
void PrintDocument(Session& session);

// Writes the bytes of the NUL-terminated line, without the NUL.
void WriteLineText(ByteSink& output, const uint8_t* line);

// The document's text for a reader without a screen, the bytes `selfdoc extract` gives: every
// character of each line as its glyph (UTF-8, or its ASCII stand-in), each line ended by LF.
void WriteDocumentText(Document& document, bool utf8, ByteSink& output);

}  // namespace selfdoc
