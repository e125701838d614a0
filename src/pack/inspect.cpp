#include "pack/inspect.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/limits.hpp"
#include "base/strings.hpp"
#include "pack/attributes.hpp"
#include "pack/image_end.hpp"
#include "pack/pack_error.hpp"
#include "pack/targets.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t VersionSearchChunk = 65536;
constexpr std::size_t LongestVersion = 32;
// The line data is read and checked in pieces of this size.
constexpr std::size_t DataPiece = std::size_t{1} << 20;

std::string VersionAt(std::string_view bytes) {
  static constexpr std::string_view VersionCharacters =
      "0123456789.+-~abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t end = std::min(bytes.find_first_not_of(VersionCharacters), LongestVersion);
  return std::string(bytes.substr(0, end));
}

// The version that the viewer keeps behind ViewerVersionMarker in its image, looked for a chunk
// at a time.
std::optional<std::string> RecordedVersion(InputFile& file, uint64_t imageEnd) {
  const std::size_t overlap = ViewerVersionMarker.size() + LongestVersion;
  for (uint64_t offset = 0; offset < imageEnd; offset += VersionSearchChunk) {
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(VersionSearchChunk + overlap, imageEnd - offset));
    const std::string bytes = file.ReadAt(offset, count);
    const std::size_t found = bytes.find(ViewerVersionMarker);
    if (found == std::string::npos || found >= VersionSearchChunk) continue;
    std::string version = VersionAt(std::string_view(bytes).substr(found + ViewerVersionMarker.size()));
    if (!version.empty()) return version;
  }
  return std::nullopt;
}

std::string Named(std::string_view name, const std::string& what) { return std::string(name) + ": " + what; }

std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string Hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

std::string AttrText(uint8_t attr) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", attr);
  return std::string(buffer) + " (" + DescribeAttr(attr) + ")";
}

// The lines checked as the data goes by, a piece at a time, as the viewer's index walks them: the
// longest, and the first line that breaks a rule or the bytes behind the last line.
class LineCheck {
 public:
  explicit LineCheck(uint16_t lineCount) : lineCount_(lineCount) {}

  void Take(std::string_view piece) {
    if (bytes_ == 0 && !piece.empty()) firstByte_ = piece[0];
    bytes_ += piece.size();
    std::size_t position = 0;
    while (position < piece.size() && line_ <= lineCount_) {
      const std::size_t nul = piece.find('\0', position);
      if (nul == std::string_view::npos) {
        length_ += piece.size() - position;
        return;
      }
      length_ += nul - position;
      EndLine();
      position = nul + 1;
    }
    after_ += piece.size() - position;
  }

  // The first mismatch, once all of the data has gone by; empty if none.
  std::string Mismatch() const {
    if (lineCount_ == 0) {
      return bytes_ == 1 && firstByte_ == '\0' ? "" : "LineCount is 0 but the data is not a single NUL";
    }
    if (!mismatch_.empty()) return mismatch_;
    if (line_ <= lineCount_) return "line " + std::to_string(line_) + " has no NUL before the end of the data";
    if (after_ > 0) {
      return Bytes(after_) + " of data follow line " + std::to_string(lineCount_) + ", the last line by LineCount";
    }
    return "";
  }

  uint32_t longestLine = 0;  // characters in the longest line before the first mismatch
  uint32_t longestLineNumber = 0;

 private:
  void EndLine() {
    if (mismatch_.empty() && length_ > limits::MaxLineLength) {
      mismatch_ = "line " + std::to_string(line_) + " is longer than " + GroupedNumber(limits::MaxLineLength) + " characters";
    } else if (mismatch_.empty() && (length_ > longestLine || longestLineNumber == 0)) {
      longestLine = static_cast<uint32_t>(length_);
      longestLineNumber = line_;
    }
    ++line_;
    length_ = 0;
  }

  uint32_t lineCount_;
  uint32_t line_ = 1;      // the line the data has reached
  uint64_t length_ = 0;    // its bytes so far
  uint64_t bytes_ = 0;     // all the data so far
  uint64_t after_ = 0;     // the bytes behind the NUL of line lineCount_
  char firstByte_ = 0;
  std::string mismatch_;  // the first line that breaks a rule
};

// Why the header alone rules its data out, or empty.
std::string CheckDataSize(const DocHeader& header) {
  if (header.DataSize <= 0) {
    return "DataSize is " + std::to_string(header.DataSize) +
           ": the viewer cannot load a document without data";
  }
  if (static_cast<uint64_t>(header.DataSize) > LargestDocumentData) {
    return "DataSize is " + std::to_string(header.DataSize) + ", more than the " +
           std::to_string(LargestDocumentData) + " bytes of the largest document";
  }
  return "";
}

// The first way in which the data, all gone by `check`, does not match the header; empty if none.
std::string CheckDocument(const PackedDocument& document, const LineCheck& check) {
  const DocHeader& header = document.header;
  if (document.dataRead < static_cast<uint64_t>(header.DataSize)) {
    return "the file ends " + Bytes(static_cast<uint64_t>(header.DataSize) - document.dataRead) +
           " before the end of the line data";
  }
  if (std::string lines = check.Mismatch(); !lines.empty()) return lines;
  if (header.LineCount > limits::MaxLineCount) {
    return "LineCount is " + std::to_string(header.LineCount) +
           ", more than the " + GroupedNumber(limits::MaxLineCount) + " lines the viewer can index";
  }
  return "";
}

// Reads the line data behind DocHeader a piece at a time, checking each and handing it on; notes
// how much there was, the longest line and the first mismatch.
void ReadLineData(InputFile& file, uint64_t dataAt, PackedDocument& document, const DataPieces& takePiece) {
  const auto dataSize = static_cast<uint64_t>(document.header.DataSize);
  LineCheck check(document.header.LineCount);
  while (document.dataRead < dataSize) {
    const uint64_t at = dataAt + document.dataRead;
    const std::string piece = file.ReadAt(at, static_cast<std::size_t>(std::min<uint64_t>(DataPiece, dataSize - document.dataRead)));
    file.ForgetBefore(at + piece.size());
    if (piece.empty()) break;
    check.Take(piece);
    if (takePiece && document.header.LineCount > 0) takePiece(piece);
    document.dataRead += piece.size();
  }
  document.mismatch = CheckDocument(document, check);
  // The longest line is told only of data that is all there.
  if (document.dataRead == dataSize) {
    document.longestLine = check.longestLine;
    document.longestLineNumber = check.longestLineNumber;
  }
}

}  // namespace

PackedDocument InspectPackedFile(InputFile& file, const DataPieces& takePiece) {
  PackedDocument document;
  document.imageEnd = ProgramImageEnd(file);
  const uint64_t headerAt = document.imageEnd;
  const std::string headerBytes = file.ReadAt(headerAt, DocHeaderSize);
  if (headerBytes.empty()) {
    throw PackError(Named(file.Name(), "carries no document: no DocHeader behind its program image (image end " +
                                           std::to_string(headerAt) + ", file size " +
                                           std::to_string(file.Size().value_or(0)) + ")"));
  }
  if (headerBytes.size() < DocHeaderSize) {
    const uint64_t end = headerAt + headerBytes.size();
    throw PackError(Named(file.Name(), "cut short: it ends at byte " + std::to_string(end) + " (" + Hex(end) +
                                           "), inside the DocHeader behind its program image (bytes " +
                                           std::to_string(headerAt) + " to " + std::to_string(headerAt + DocHeaderSize) + ")"));
  }
  std::array<uint8_t, DocHeaderSize> header;
  std::memcpy(header.data(), headerBytes.data(), DocHeaderSize);
  document.header = DecodeDocHeader(header);
  document.target = DescribeTarget(file);
  document.viewerVersion = RecordedVersion(file, headerAt);

  const uint64_t dataAt = headerAt + DocHeaderSize;
  document.mismatch = CheckDataSize(document.header);
  if (document.mismatch.empty()) ReadLineData(file, dataAt, document, takePiece);
  if (const std::optional<uint64_t> size = file.Size()) document.bytesAfterData = *size - dataAt - document.dataRead;
  return document;
}

std::string FormatInfo(const PackedDocument& document) {
  const DocHeader& header = document.header;
  std::string report;
  auto row = [&report](std::string_view label, const std::string& value) {
    report += std::string(label) + std::string(14 - label.size(), ' ') + value + "\n";
  };
  row("target:", document.target);
  row("viewer:", document.viewerVersion ? "selfdoc-view " + *document.viewerVersion : "no version recorded");
  row("image end:", std::to_string(document.imageEnd) + " (" + Hex(document.imageEnd) + ")");
  row("BodyAttr:", AttrText(header.BodyAttr));
  row("BarAttr:", AttrText(header.BarAttr));
  row("LineCount:", std::to_string(header.LineCount));
  row("DataSize:", std::to_string(header.DataSize));
  const std::optional<uint64_t> after = document.bytesAfterData;
  row("after data:", !after      ? "not counted (read as a stream)"
                     : *after > 0 ? Bytes(*after) + " (the viewer leaves them unread)"
                                  : Bytes(0));
  row("longest line:", document.longestLineNumber == 0
                           ? "none"
                           : std::to_string(document.longestLine) + " characters (line " +
                                 std::to_string(document.longestLineNumber) + ")");
  row("data:",
      document.mismatch.empty() ? "matches the header" : "does not match the header: " + document.mismatch);
  return report;
}

}  // namespace selfdoc
