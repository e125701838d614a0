// A packed file: the viewer's program image, DocHeader right behind it, then the line data.
// Building one, and taking one apart again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/files.hpp"
#include "text/doc_format.hpp"
#include "text/limits.hpp"

namespace selfdoc {

// The most line data a document can have: every line at its longest, each with its NUL.
constexpr uint64_t LargestDocumentData = static_cast<uint64_t>(limits::MaxLineCount) * (limits::MaxLineLength + 1);
// How far a program image read as a stream (a pipe, standard input) may reach: far beyond the
// size of any viewer.
constexpr uint64_t LargestStreamedImage = uint64_t{64} << 20;
// How much of a packed file read as a stream is kept: its program image and DocHeader. The line
// data goes by a piece at a time.
constexpr uint64_t LargestStreamedHeaders = LargestStreamedImage + DocHeaderSize;

// The text that the viewer keeps in its program image in front of its version.
constexpr std::string_view ViewerVersionMarker = "selfdoc-view version ";

// Where the program image of `file` ends, by the ELF rule or the executable-header rule. Throws
// PackError naming the file when that end cannot be found: the file starts with neither the
// ELF signature nor "MZ", ends inside its headers, or its headers put the end inside them.
uint64_t ProgramImageEnd(InputFile& file);

// The executable's bytes up to the end of its program image; a document it already carries is
// left behind. Throws PackError naming the file when the end cannot be found or lies beyond the
// file.
std::string ReadProgramImage(InputFile& executable);

// A document's lines as code page 437 bytes, without their NULs.
using DocLines = std::vector<std::string>;

// DocHeader and the line data for `lines`, as DocumentWriter writes them behind an image.
std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr);

// What lies behind the program image of a packed file, and what its image tells of the viewer.
struct PackedDocument {
  std::string target;                     // the machine the viewer runs on: DescribeTarget
  std::optional<std::string> viewerVersion;  // the version the viewer records in its image
  uint64_t imageEnd = 0;
  DocHeader header;
  uint64_t dataRead = 0;  // bytes of line data the file holds, at most DataSize
  // Bytes behind the line data, which the viewer leaves unread; not known for a stream.
  std::optional<uint64_t> bytesAfterData;
  uint32_t longestLine = 0;  // characters in the longest line
  uint32_t longestLineNumber = 0;
  std::string mismatch;  // the first way in which the data does not match the header; empty if none
};

// Takes each piece of the line data in turn.
using DataPieces = std::function<void(std::string_view piece)>;

// Reads the headers, DocHeader and the line data of `file`, and no more: the data a piece at a
// time, each checked as it goes by and then handed to `takePiece` (when given; a document without
// lines, whose data is its single NUL, hands on none), so that no more than a piece is held. Throws PackError naming the file when it is no program or holds no
// DocHeader behind its image.
PackedDocument InspectPackedFile(InputFile& file, const DataPieces& takePiece = {});

// The report of `selfdoc info`: target, viewer version, image end, header fields, what follows
// the data, longest line and whether the data matches the header.
std::string FormatInfo(const PackedDocument& document);

// A piece of the line data of a document whose data matches its header as UTF-8 text: each byte
// as its glyph, each line's NUL as LF.
std::string DataAsUtf8(std::string_view piece);

}  // namespace selfdoc
