#include "pack/packed_file.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "pack/attributes.hpp"
#include "pack/document_writer.hpp"
#include "pack/pack_error.hpp"
#include "pack/targets.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"
#include "text/strings.hpp"

namespace selfdoc {
namespace {


// The fixed fields of the executable header: an image cannot end before them.
constexpr uint64_t ExecutableHeaderSize = 28;
constexpr std::size_t VersionSearchChunk = 65536;
constexpr std::size_t LongestVersion = 32;

// The file ends inside its executable's own header.
struct FileTooShort {};
// The headers place part of the program (a table, a segment) at `offset`, past the file's end.
struct HeadersPointPastTheEnd {
  uint64_t offset;
};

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

// Walks the lines as the viewer's index would, noting the longest; the first line that breaks a
// rule, or stray bytes behind the last line, come back as the mismatch.
std::string CheckLines(PackedDocument& document) {
  const std::string_view data = document.data;
  const uint16_t lineCount = document.header.LineCount;
  if (lineCount == 0) {
    return data == std::string_view("\0", 1) ? "" : "LineCount is 0 but the data is not a single NUL";
  }
  std::size_t position = 0;
  for (uint32_t line = 1; line <= lineCount; ++line) {
    const std::size_t nul = data.find('\0', position);
    if (nul == std::string_view::npos) {
      return "line " + std::to_string(line) + " has no NUL before the end of the data";
    }
    const std::size_t length = nul - position;
    if (length > limits::MaxLineLength) return "line " + std::to_string(line) + " is longer than " + GroupedNumber(limits::MaxLineLength) + " characters";
    if (length > document.longestLine || document.longestLineNumber == 0) {
      document.longestLine = static_cast<uint32_t>(length);
      document.longestLineNumber = line;
    }
    position = nul + 1;
  }
  if (position != data.size()) {
    return Bytes(data.size() - position) + " of data follow line " + std::to_string(lineCount) +
           ", the last line by LineCount";
  }
  return "";
}

std::string CheckDocument(PackedDocument& document) {
  const DocHeader& header = document.header;
  if (header.DataSize <= 0) {
    return "DataSize is " + std::to_string(header.DataSize) +
           ": the viewer cannot load a document without data";
  }
  if (static_cast<uint64_t>(header.DataSize) > LargestDocumentData) {
    return "DataSize is " + std::to_string(header.DataSize) + ", more than the " +
           std::to_string(LargestDocumentData) + " bytes of the largest document";
  }
  if (document.data.size() < static_cast<uint64_t>(header.DataSize)) {
    return "the file ends " + Bytes(static_cast<uint64_t>(header.DataSize) - document.data.size()) +
           " before the end of the line data";
  }
  if (std::string lines = CheckLines(document); !lines.empty()) return lines;
  if (header.LineCount > limits::MaxLineCount) {
    return "LineCount is " + std::to_string(header.LineCount) +
           ", more than the " + GroupedNumber(limits::MaxLineCount) + " lines the viewer can index";
  }
  return "";
}

}  // namespace

uint64_t ProgramImageEnd(InputFile& file) {
  const std::string start = file.ReadAt(0, 4);
  const bool elf = start.size() == 4 && IsElfMagic(reinterpret_cast<const uint8_t*>(start.data()));
  if (!elf && !start.starts_with("MZ")) {
    throw PackError(Named(file.Name(), "not a program: it starts with neither the ELF signature nor \"MZ\""));
  }
  // The header itself is read at offset 0; every other read is where the header points.
  const ReadExactlyAt read = [&file](uint64_t offset, void* dest, std::size_t count) {
    const std::string bytes = file.ReadAt(offset, count);
    if (bytes.size() < count && offset == 0) throw FileTooShort{};
    if (bytes.size() < count) throw HeadersPointPastTheEnd{offset};
    std::memcpy(dest, bytes.data(), count);
  };
  // A stream's size is known only once it has been read to its end; until then the reads alone
  // find where it ends.
  const uint64_t fileSize = file.Size().value_or(std::numeric_limits<uint64_t>::max());
  uint64_t imageEnd = 0;
  try {
    imageEnd = FindImageEnd(read, fileSize);
  } catch (const FileTooShort&) {
    throw PackError(Named(file.Name(), "too short for an executable's headers"));
  } catch (const HeadersPointPastTheEnd& damage) {
    const std::optional<uint64_t> size = file.Size();
    throw PackError(Named(file.Name(), "its headers are damaged: they place part of the program at byte " +
                                           std::to_string(damage.offset) + " (" + Hex(damage.offset) +
                                           "), beyond the end of the file" +
                                           (size ? " (" + Bytes(*size) + ")" : std::string())));
  }
  if (imageEnd < ExecutableHeaderSize) {
    throw PackError(Named(file.Name(), "not a program: its headers put the end of its program image at byte " +
                                           std::to_string(imageEnd) + ", inside the headers"));
  }
  return imageEnd;
}

std::string ReadProgramImage(InputFile& executable) {
  const uint64_t imageEnd = ProgramImageEnd(executable);
  const std::optional<uint64_t> size = executable.Size();
  std::string image;
  if (!size || imageEnd <= *size) image = executable.ReadAt(0, static_cast<std::size_t>(imageEnd));
  if (image.size() < imageEnd) {
    const uint64_t fileSize = executable.Size().value_or(image.size());
    throw PackError(Named(executable.Name(), "not an executable: its headers put the end of its program image at byte " +
                                                 std::to_string(imageEnd) + ", beyond its size of " +
                                                 std::to_string(fileSize) + " bytes"));
  }
  return image;
}

std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr) {
  // The document in a string, written as DocumentWriter writes a file.
  struct StringOutput : DocumentOutput {
    void Write(std::string_view bytes) override { text += bytes; }
    void WriteAt(uint64_t offset, std::string_view bytes) override {
      text.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    }
    std::string text;
  } output;
  DocumentWriter writer(output, "", bodyAttr, barAttr);
  for (const std::string& line : lines) writer.Line(line);
  writer.Finish();
  return std::move(output.text);
}

PackedDocument InspectPackedFile(InputFile& file) {
  PackedDocument document;
  document.imageEnd = ProgramImageEnd(file);
  const uint64_t headerAt = document.imageEnd;
  const std::string headerBytes = file.ReadAt(headerAt, DocHeaderSize);
  if (headerBytes.size() < DocHeaderSize) {
    throw PackError(Named(file.Name(), "carries no document: no DocHeader behind its program image (image end " +
                                           std::to_string(headerAt) + ", file size " +
                                           std::to_string(file.Size().value_or(0)) + ")"));
  }
  std::array<uint8_t, DocHeaderSize> header;
  std::memcpy(header.data(), headerBytes.data(), DocHeaderSize);
  document.header = DecodeDocHeader(header);
  document.target = DescribeTarget(file);
  document.viewerVersion = RecordedVersion(file, headerAt);

  const uint64_t dataAt = headerAt + DocHeaderSize;
  const int32_t dataSize = document.header.DataSize;
  if (dataSize > 0 && static_cast<uint64_t>(dataSize) <= LargestDocumentData) {
    document.data = file.ReadAt(dataAt, static_cast<std::size_t>(dataSize));
  }
  if (const std::optional<uint64_t> size = file.Size()) document.bytesAfterData = *size - dataAt - document.data.size();
  document.mismatch = CheckDocument(document);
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

std::string DocumentAsUtf8(const PackedDocument& document) {
  std::string text;
  std::size_t position = 0;
  for (uint32_t line = 0; line < document.header.LineCount; ++line) {
    for (; document.data[position] != '\0'; ++position) {
      text += GlyphUtf8(static_cast<uint8_t>(document.data[position]));
    }
    ++position;
    text.push_back('\n');
  }
  return text;
}

}  // namespace selfdoc
