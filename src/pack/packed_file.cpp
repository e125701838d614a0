#include "pack/packed_file.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "pack/attributes.hpp"
#include "pack/pack_error.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"

namespace selfdoc {
namespace {

static_assert(limits::MaxLineCount == 16382 && limits::MaxLineLength == 65534, "the messages below name the limits");

struct FileTooShort {};

// The image end of a file held in memory; nullopt when the file ends inside the headers.
std::optional<uint64_t> ImageEndOf(std::string_view file) {
  const ReadExactlyAt read = [file](uint64_t offset, void* dest, std::size_t count) {
    if (offset > file.size() || count > file.size() - offset) throw FileTooShort{};
    std::memcpy(dest, file.data() + offset, count);
  };
  try {
    return FindImageEnd(read, file.size());
  } catch (const FileTooShort&) {
    return std::nullopt;
  }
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
    if (length > limits::MaxLineLength) return "line " + std::to_string(line) + " is longer than 65,534 characters";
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
  if (document.data.size() < static_cast<uint64_t>(header.DataSize)) {
    return "the file ends " + Bytes(static_cast<uint64_t>(header.DataSize) - document.data.size()) +
           " before the end of the line data";
  }
  if (std::string lines = CheckLines(document); !lines.empty()) return lines;
  if (header.LineCount > limits::MaxLineCount) {
    return "LineCount is " + std::to_string(header.LineCount) +
           ", more than the 16,382 lines the viewer can index";
  }
  return "";
}

}  // namespace

std::string_view ProgramImage(std::string_view executable, std::string_view name) {
  const std::optional<uint64_t> imageEnd = ImageEndOf(executable);
  if (!imageEnd) throw PackError(Named(name, "too short for an executable's headers"));
  if (*imageEnd > executable.size()) {
    throw PackError(Named(name, "not an executable: its headers put the end of its program image at byte " +
                                    std::to_string(*imageEnd) + ", beyond its size of " +
                                    std::to_string(executable.size()) + " bytes"));
  }
  return executable.substr(0, *imageEnd);
}

std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr) {
  std::string data;
  for (const std::string& line : lines) {
    data += line;
    data.push_back('\0');
  }
  if (lines.empty()) data.push_back('\0');
  DocHeader header;
  header.BodyAttr = bodyAttr;
  header.BarAttr = barAttr;
  header.LineCount = static_cast<uint16_t>(lines.size());
  header.DataSize = static_cast<int32_t>(data.size());
  const auto encoded = EncodeDocHeader(header);
  return std::string(encoded.begin(), encoded.end()) + data;
}

PackedDocument InspectPackedFile(std::string_view file, std::string_view name) {
  PackedDocument document;
  const std::optional<uint64_t> imageEnd = ImageEndOf(file);
  if (!imageEnd) throw PackError(Named(name, "not a packed file: too short for an executable's headers"));
  document.imageEnd = *imageEnd;
  if (*imageEnd > file.size() || file.size() - *imageEnd < DocHeaderSize) {
    throw PackError(Named(name, "carries no document: no DocHeader behind its program image (image end " +
                                    std::to_string(*imageEnd) + ", file size " + std::to_string(file.size()) +
                                    ")"));
  }
  std::array<uint8_t, DocHeaderSize> headerBytes;
  std::memcpy(headerBytes.data(), file.data() + *imageEnd, DocHeaderSize);
  document.header = DecodeDocHeader(headerBytes);

  const std::string_view behindHeader = file.substr(*imageEnd + DocHeaderSize);
  const uint64_t dataSize = static_cast<uint64_t>(std::max<int32_t>(document.header.DataSize, 0));
  document.data = behindHeader.substr(0, std::min<uint64_t>(dataSize, behindHeader.size()));
  document.bytesAfterData = behindHeader.size() - document.data.size();
  document.mismatch = CheckDocument(document);
  return document;
}

std::string FormatInfo(const PackedDocument& document) {
  const DocHeader& header = document.header;
  std::string report;
  auto row = [&report](std::string_view label, const std::string& value) {
    report += std::string(label) + std::string(14 - label.size(), ' ') + value + "\n";
  };
  row("image end:", std::to_string(document.imageEnd) + " (" + Hex(document.imageEnd) + ")");
  row("BodyAttr:", AttrText(header.BodyAttr));
  row("BarAttr:", AttrText(header.BarAttr));
  row("LineCount:", std::to_string(header.LineCount));
  row("DataSize:", std::to_string(header.DataSize));
  row("after data:", Bytes(document.bytesAfterData) +
                         (document.bytesAfterData > 0 ? " (the viewer leaves them unread)" : ""));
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
