// A packed file taken apart again: what lies behind its program image, checked as `selfdoc info`
// reports it and as `selfdoc extract` reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/doc_format.hpp"
#include "base/limits.hpp"
#include "pack/files.hpp"

namespace selfdoc {

// The text that the viewer keeps in its program image in front of its version.
constexpr std::string_view ViewerVersionMarker = "selfdoc-view version ";
// The line that the viewer keeps in its program image in front of its copyright and licence
// notices, which end at a NUL.
constexpr std::string_view ViewerNoticesMarker = "selfdoc-view notices\n";

// Where the program image of `file` ends, by the ELF rule or the executable-header rule. Throws
// PackError naming the file when that end cannot be found: the file starts with neither the
// ELF signature nor "MZ", ends inside its headers, or its headers put the end inside them.
uint64_t ProgramImageEnd(InputFile& file);

// The executable's bytes up to the end of its program image; a document it already carries is
// left behind. Throws PackError naming the file when the end cannot be found or lies beyond the
// file.
std::string ReadProgramImage(InputFile& executable);

// What lies behind the program image of a packed file, and what its image tells of the viewer.
struct PackedDocument {
  std::string target;                     // the machine the viewer runs on: DescribeTarget
  std::optional<std::string> viewerVersion;  // the version the viewer records in its image
  std::optional<std::string> viewerNotices;  // the notices the viewer keeps in its image
  uint64_t imageEnd = 0;
  DocHeader header;   // as it stands in the file
  DocHead head;       // what the head says: DocHeader, and the extension where there is one
  HeadCheck headCheck;  // the head's first fault; the data is read only where it has none
  uint64_t dataRead = 0;  // bytes of line data the file holds, at most DataSize
  // Bytes behind the line data, which the viewer leaves unread; not known for a stream.
  std::optional<uint64_t> bytesAfterData;
  uint32_t longestLine = 0;  // characters in the longest line
  uint32_t longestLineNumber = 0;
  std::string mismatch;  // the first way in which the data does not match the header; empty if none
};

// Takes each piece of the line data in turn, in the document's encoding.
using DataPieces = std::function<void(std::string_view piece, TextEncoding encoding)>;

// Reads the headers, the document's head and the line data of `file`, and no more: the data a
// piece at a time, each checked as it goes by and then handed to `takePiece` (when given; a
// document without lines, whose data is its single NUL, hands on none), so that no more than a
// piece is held. A head that is damaged, or that the viewer cannot load, is the mismatch, and its
// data is not read. Throws PackError naming the file when it is no program or holds no DocHeader
// behind its image.
PackedDocument InspectPackedFile(InputFile& file, const DataPieces& takePiece = {});

// The report of `selfdoc info`: target, viewer version, image end, the form, the header's fields
// with the true line count and the text's encoding, what follows the data, the longest line,
// whether the data matches the header, and the viewer's notices.
std::string FormatInfo(const PackedDocument& document);

}  // namespace selfdoc
