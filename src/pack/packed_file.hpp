// A packed file: the viewer's program image, DocHeader right behind it, then the line data.
// Building one, and taking one apart again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/doc_format.hpp"
#include "pack/text_input.hpp"

namespace selfdoc {

// The executable's bytes up to the end of its program image; a document it already carries is
// left behind. Throws PackError naming `name` when the headers cannot be read or the image end
// lies beyond the file.
std::string_view ProgramImage(std::string_view executable, std::string_view name);

// DocHeader and the line data for `lines`, which ConvertText has made. A document of no lines
// gets a single NUL as its data, since a DataSize of 0 cannot be loaded.
std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr);

// What lies behind the program image of a packed file.
struct PackedDocument {
  uint64_t imageEnd = 0;
  DocHeader header;
  std::string_view data;        // the line data, or as much of it as the file holds
  uint64_t bytesAfterData = 0;  // bytes behind the line data, which the viewer leaves unread
  uint32_t longestLine = 0;     // characters in the longest line
  uint32_t longestLineNumber = 0;
  std::string mismatch;  // the first way in which the data does not match the header; empty if none
};

// Reads the document behind the image. Throws PackError naming `name` when the file holds no
// DocHeader there.
PackedDocument InspectPackedFile(std::string_view file, std::string_view name);

// The report of `selfdoc info`: image end, header fields, what follows the data, longest line and
// whether the data matches the header.
std::string FormatInfo(const PackedDocument& document);

// The document's lines as UTF-8 text, each byte as its glyph and each line ended by LF. Only for
// a document whose data matches its header.
std::string DocumentAsUtf8(const PackedDocument& document);

}  // namespace selfdoc
