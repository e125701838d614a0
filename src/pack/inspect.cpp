#include "pack/inspect.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/limits.hpp"
#include "base/strings.hpp"
#include "base/unicode.hpp"
#include "pack/attributes.hpp"
#include "pack/image_end.hpp"
#include "pack/pack_error.hpp"
#include "pack/targets.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ImageSearchChunk = 65536;
constexpr std::size_t LongestVersion = 32;
// Far more than the few KiB of notices a viewer keeps.
constexpr std::size_t LongestNotices = 65536;
// The line data is read and checked in pieces of this size.
constexpr std::size_t DataPiece = std::size_t{1} << 20;

std::string VersionAt(std::string_view bytes) {
  static constexpr std::string_view VersionCharacters =
      "0123456789.+-~abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t end = std::min(bytes.find_first_not_of(VersionCharacters), LongestVersion);
  return std::string(bytes.substr(0, end));
}

// Where `marker` first stands wholly inside the program image, looked for a chunk at a time.
std::optional<uint64_t> FindInImage(InputFile& file, uint64_t imageEnd, std::string_view marker) {
  for (uint64_t offset = 0; offset < imageEnd; offset += ImageSearchChunk) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<uint64_t>(ImageSearchChunk + marker.size(), imageEnd - offset));
    const std::size_t found = file.ReadAt(offset, count).find(marker);
    if (found != std::string::npos && found < ImageSearchChunk) return offset + found;
  }
  return std::nullopt;
}

// Up to `count` bytes of the image from behind `marker` at `at`.
std::string ImageTextAfter(InputFile& file, uint64_t imageEnd, uint64_t at, std::string_view marker, std::size_t count) {
  const uint64_t start = at + marker.size();
  return file.ReadAt(start, static_cast<std::size_t>(std::min<uint64_t>(count, imageEnd - start)));
}

// The version that the viewer keeps behind ViewerVersionMarker in its image.
std::optional<std::string> RecordedVersion(InputFile& file, uint64_t imageEnd) {
  const std::optional<uint64_t> at = FindInImage(file, imageEnd, ViewerVersionMarker);
  if (!at) return std::nullopt;
  std::string version = VersionAt(ImageTextAfter(file, imageEnd, *at, ViewerVersionMarker, LongestVersion));
  if (version.empty()) return std::nullopt;
  return version;
}

// The notices that the viewer keeps behind ViewerNoticesMarker: plain text, up to the NUL that
// ends them (or the first byte that is neither printable ASCII nor a line end).
std::optional<std::string> RecordedNotices(InputFile& file, uint64_t imageEnd) {
  const std::optional<uint64_t> at = FindInImage(file, imageEnd, ViewerNoticesMarker);
  if (!at) return std::nullopt;
  std::string notices = ImageTextAfter(file, imageEnd, *at, ViewerNoticesMarker, LongestNotices);
  const auto end = std::find_if(notices.begin(), notices.end(), [](char c) { return c != '\n' && (c < ' ' || c > '~'); });
  notices.erase(end, notices.end());
  return notices;
}

std::string Named(std::string_view name, const std::string& what) { return std::string(name) + ": " + what; }

std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string Hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

// Each line of `text` indented by two blanks, but for empty ones.
std::string IndentedLines(std::string_view text) {
  std::string indented;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) indented += "  " + std::string(text.substr(start, end - start));
    indented += '\n';
    start = end + 1;
  }
  return indented;
}

std::string AttrText(uint8_t attr) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", attr);
  return std::string(buffer) + " (" + DescribeAttr(attr) + ")";
}

// The characters of a line of UTF-8 as the viewer shows them: a character with the marks that
// join it is one.
uint32_t ShownCharacterCount(std::string_view line) {
  const auto ascii = [&line](std::size_t at) { return static_cast<unsigned char>(line[at]) < 0x80; };
  uint32_t count = 0;
  for (std::size_t at = 0; at < line.size(); ++count) {
    // No ASCII character joins the one before it.
    at += ascii(at) && (at + 1 == line.size() || ascii(at + 1)) ? 1 : NextCharacter(line, at).length;
  }
  return count;
}

// The lines checked as the data goes by, a piece at a time, as the viewer's index walks them (by
// the line rule): the longest, and the first line that breaks a rule or the bytes behind the last
// line. `dataAt` is the data's offset in the file, which the mismatches name. A line of code page
// 437 has a character a byte; a line of UTF-8 is kept until its end to count its characters.
class LineCheck {
 public:
  LineCheck(uint32_t lineCount, uint64_t dataAt, TextEncoding encoding)
      : lineCount_(lineCount), dataAt_(dataAt), utf8_(encoding == TextEncoding::Utf8) {}

  void Take(std::string_view piece) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    if (bytes_ == 0 && !piece.empty()) firstByte_ = piece[0];
    std::size_t position = 0;
    while (position < piece.size() && line_ <= lineCount_) {
      const LineStep step = StepLine(bytes, piece.size(), position, length_);
      length_ += step.length;
      if (utf8_ && mismatch_.empty()) lineText_ += piece.substr(position, step.length);
      if (step.ending == LineEnding::Open) break;
      EndLine(step.ending);
      lineAt_ = bytes_ + step.next;
      position = step.next;
    }
    if (line_ > lineCount_) after_ += piece.size() - std::min(position, piece.size());
    bytes_ += piece.size();
  }

  // Whether the data goes on behind the last line, or a line breaks a rule: a mismatch that no
  // more data can mend.
  bool Settled() const { return !mismatch_.empty() || after_ > 0 || (lineCount_ == 0 && bytes_ > 1); }

  // The first mismatch, once all of the data has gone by (`whole`) or it is settled; empty if none.
  std::string Mismatch(bool whole) const {
    if (lineCount_ == 0) {
      return bytes_ == 1 && firstByte_ == '\0' ? ""
                                               : "LineCount is 0 but the data at offset " + std::to_string(dataAt_) +
                                                     " is not a single NUL";
    }
    if (!mismatch_.empty()) return mismatch_;
    if (line_ <= lineCount_) {
      return "line " + std::to_string(line_) + " has no NUL before the end of the data at offset " +
             std::to_string(dataAt_ + bytes_);
    }
    if (after_ > 0) {
      return (whole ? Bytes(after_) + " of data" : std::string("data")) + " follow line " + std::to_string(lineCount_) +
             ", the last line by LineCount, from offset " + std::to_string(dataAt_ + bytes_ - after_);
    }
    return "";
  }

  uint32_t longestLine = 0;  // characters in the longest line before the first mismatch
  uint32_t longestLineNumber = 0;

 private:
  void EndLine(LineEnding ending) {
    if (mismatch_.empty() && ending == LineEnding::Limit) {
      mismatch_ = "line " + std::to_string(line_) + " at offset " + std::to_string(dataAt_ + lineAt_) +
                  " is longer than " + GroupedNumber(limits::MaxLineLength) + (utf8_ ? " bytes" : " characters");
    } else if (mismatch_.empty()) {
      const uint32_t characters = utf8_ ? ShownCharacterCount(lineText_) : static_cast<uint32_t>(length_);
      if (characters > longestLine || longestLineNumber == 0) {
        longestLine = characters;
        longestLineNumber = line_;
      }
    }
    ++line_;
    length_ = 0;
    lineText_.clear();
  }

  uint32_t lineCount_;
  uint64_t dataAt_;
  bool utf8_;
  uint32_t line_ = 1;      // the line the data has reached
  uint64_t lineAt_ = 0;    // where it begins in the data
  std::size_t length_ = 0;  // its bytes so far
  std::string lineText_;    // in UTF-8, its bytes so far
  uint64_t bytes_ = 0;     // all the data before the piece being taken, then all of it
  uint64_t after_ = 0;     // the bytes behind the NUL of line lineCount_
  char firstByte_ = 0;
  std::string mismatch_;  // the first line that breaks a rule
};

std::string RecordName(uint16_t tag) {
  return tag == record::LineCount ? "line count record" : "text encoding record";
}

// What is wrong with a head, and where.
std::string HeadMismatch(const HeadCheck& check) {
  const std::string at = std::to_string(check.at);
  const std::string value = std::to_string(check.value);
  switch (check.fault) {
    case HeadFault::None:
      return "";
    case HeadFault::FileEndsInExtension:
      return "the extension is damaged: the file ends inside it, at offset " + at;
    case HeadFault::ExtensionTooSmall:
      return "the extension is damaged: its ExtensionSize at offset " + at + " is " + value + ", less than the " +
             Bytes(ExtensionSizeField) + " of that field";
    case HeadFault::RecordHeaderCut:
      return "the extension is damaged: the " + Bytes(static_cast<uint64_t>(check.value)) + " at offset " + at +
             " are too few for a record's header of " + Bytes(RecordHeaderSize);
    case HeadFault::RecordPastEnd:
      return "the extension is damaged: the record at offset " + at + " (tag " + std::to_string(check.tag) +
             ") has Length " + value + ", which runs past the extension's end";
    case HeadFault::RecordLength:
      return "the extension is damaged: the " + RecordName(check.tag) + " at offset " + at + " has Length " + value +
             ", not " + std::to_string(record::ValueSize);
    case HeadFault::RecordRepeated:
      return "the extension is damaged: a second " + RecordName(check.tag) + " at offset " + at;
    case HeadFault::NoLineCount:
      return "the extension is damaged: the extension at offset " + at + " has no line count record (tag " +
             std::to_string(record::LineCount) + ")";
    case HeadFault::NoData:
      return "DataSize is " + value + ": the viewer cannot load a document without data";
    case HeadFault::TooManyLines:
      if (check.tag == record::LineCount) {
        return "the line count at offset " + at + " is " + value + ", more than the " +
               GroupedNumber(limits::MaxLineCount) + " lines a document holds";
      }
      return "LineCount is " + value + ", more than the " + GroupedNumber(limits::MaxOldFormLineCount) +
             " lines of a document without an extension (LineCount " + Hex(ExtendedFormMark) +
             " marks the extended form)";
    case HeadFault::ExtensionTooLarge:
      return "the ExtensionSize at offset " + at + " is " + value + ", more than the " +
             GroupedNumber(static_cast<int>(limits::MaxExtensionSize)) + " bytes the viewer reads";
    case HeadFault::UnknownRecord:
      return "the record at offset " + at + " has tag " + std::to_string(check.tag) +
             ", which the viewer does not know, and is marked as one it must understand";
    case HeadFault::UnknownEncoding:
      return "the text encoding at offset " + at + " is " + value + ", which the viewer does not know (" +
             std::to_string(static_cast<uint32_t>(TextEncoding::Cp437)) + " is code page 437, " +
             std::to_string(static_cast<uint32_t>(TextEncoding::Utf8)) + " UTF-8)";
  }
  return "";
}

// The first way in which the data gone by `check` does not match the header; empty if none.
std::string CheckDocument(const PackedDocument& document, uint64_t dataAt, const LineCheck& check) {
  const DocHead& head = document.head;
  const bool whole = document.dataRead == static_cast<uint64_t>(head.DataSize);
  if (check.Settled()) return check.Mismatch(whole);
  if (!whole) {
    return "the file ends at offset " + std::to_string(dataAt + document.dataRead) + ", " +
           Bytes(static_cast<uint64_t>(head.DataSize) - document.dataRead) + " before the end of the line data";
  }
  return check.Mismatch(whole);
}

// Reads the line data at `dataAt` a piece at a time, checking each and handing it on; notes how
// much there was, the longest line and the first mismatch. Data that is handed on is read no
// further than a settled mismatch.
void ReadLineData(InputFile& file, uint64_t dataAt, PackedDocument& document, const DataPieces& takePiece) {
  const auto dataSize = static_cast<uint64_t>(document.head.DataSize);
  LineCheck check(document.head.LineCount, dataAt, document.head.Encoding);
  while (document.dataRead < dataSize) {
    const uint64_t at = dataAt + document.dataRead;
    const std::string piece = file.ReadAt(at, static_cast<std::size_t>(std::min<uint64_t>(DataPiece, dataSize - document.dataRead)));
    file.ForgetBefore(at + piece.size());
    if (piece.empty()) break;
    check.Take(piece);
    document.dataRead += piece.size();
    if (takePiece && check.Settled()) break;
    if (takePiece && document.head.LineCount > 0) takePiece(piece, document.head.Encoding);
  }
  document.mismatch = CheckDocument(document, dataAt, check);
  // The longest line is told only of data that is all there.
  if (document.dataRead == dataSize) {
    document.longestLine = check.longestLine;
    document.longestLineNumber = check.longestLineNumber;
  }
}

bool IsExtended(const PackedDocument& document) { return document.header.LineCount == ExtendedFormMark; }

// Whether the extension was read whole, its line count and encoding known.
bool ExtensionRead(const PackedDocument& document) {
  return IsExtended(document) &&
         (document.headCheck.fault == HeadFault::None || document.headCheck.fault == HeadFault::NoData);
}

std::string FormText(const PackedDocument& document) {
  if (!IsExtended(document)) return "old: DocHeader, then the line data";
  const std::string mark = "extended: DocHeader (LineCount " + Hex(ExtendedFormMark) + "), ";
  if (!ExtensionRead(document)) return mark + "then an extension that cannot be read";
  return mark + "an extension of " + Bytes(document.head.ExtensionSize) + ", then the line data";
}

std::string LineCountText(const PackedDocument& document) {
  if (!IsExtended(document)) return std::to_string(document.header.LineCount);
  if (!ExtensionRead(document)) return "not known: the extension cannot be read";
  return std::to_string(document.head.LineCount) + " (the extension's)";
}

std::string EncodingText(const PackedDocument& document) {
  if (IsExtended(document) && !ExtensionRead(document)) return "not known: the extension cannot be read";
  switch (document.head.Encoding) {
    case TextEncoding::Cp437:
      return "code page 437";
    case TextEncoding::Utf8:
      return "UTF-8";
  }
  return "";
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
  document.viewerNotices = RecordedNotices(file, headerAt);

  document.headCheck = ReadDocHead(document.header, headerAt, [&](uint64_t offset, uint8_t* dest, std::size_t count) {
    const std::string bytes = file.ReadAt(offset, count);
    std::memcpy(dest, bytes.data(), bytes.size());
    return bytes.size();
  }, document.head);
  document.mismatch = HeadMismatch(document.headCheck);
  if (document.mismatch.empty()) {
    const uint64_t dataAt = headerAt + document.head.DataOffset();
    ReadLineData(file, dataAt, document, takePiece);
    if (const std::optional<uint64_t> size = file.Size()) document.bytesAfterData = *size - dataAt - document.dataRead;
  }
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
  row("form:", FormText(document));
  row("BodyAttr:", AttrText(header.BodyAttr));
  row("BarAttr:", AttrText(header.BarAttr));
  row("LineCount:", LineCountText(document));
  row("encoding:", EncodingText(document));
  row("DataSize:", std::to_string(header.DataSize));
  const std::optional<uint64_t> after = document.bytesAfterData;
  row("after data:", document.headCheck.fault != HeadFault::None ? "not counted (the data is not read)"
                     : !after      ? "not counted (read as a stream)"
                     : *after > 0 ? Bytes(*after) + " (the viewer leaves them unread)"
                                  : Bytes(0));
  row("longest line:", document.longestLineNumber == 0
                           ? "none"
                           : std::to_string(document.longestLine) + " characters (line " +
                                 std::to_string(document.longestLineNumber) + ")");
  row("data:",
      document.mismatch.empty() ? "matches the header" : "does not match the header: " + document.mismatch);
  if (document.viewerNotices) {
    report += "notices:\n" + IndentedLines(*document.viewerNotices);
  } else {
    row("notices:", "none recorded");
  }
  return report;
}

}  // namespace selfdoc
