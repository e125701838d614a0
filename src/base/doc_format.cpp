#include "base/doc_format.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/find_text.hpp"
#include "base/limits.hpp"
#include "base/pe_image.hpp"

namespace selfdoc {
namespace {

// Field offsets and sizes of the two ELF classes.
struct ElfLayout {
  int word;  // width of an address or offset
  int headerSize, phoff, shoff, phentsize, phnum, shentsize, shnum;
  int pOffset, pFilesz;
  int shType, shOffset, shSize;
};
constexpr ElfLayout Elf32{4, 52, 28, 32, 42, 44, 46, 48, 4, 16, 4, 16, 20};
constexpr ElfLayout Elf64{8, 64, 32, 40, 54, 56, 58, 60, 8, 32, 4, 24, 32};
constexpr uint32_t SectionNoBits = 8;  // SHT_NOBITS: takes no room in the file
// Where DocHeader's LineCount and DataSize stand in it.
constexpr std::size_t LineCountAt = 2;
constexpr std::size_t DataSizeAt = 4;
constexpr uint64_t MaxEntrySize = 64;  // larger table entries are not looked into

// The furthest byte that any of the `count` entries of `entrySize` bytes at `offset` reaches,
// as `reach` reads it from one entry. The table is read in one piece.
template <typename Reach>
uint64_t TableReach(const ReadExactlyAt& read, uint64_t offset, uint64_t count, uint64_t entrySize, Reach reach) {
  std::vector<uint8_t> table(static_cast<std::size_t>(count * entrySize));
  if (!table.empty()) read(offset, table.data(), table.size());
  uint64_t end = 0;
  for (std::size_t at = 0; at < table.size(); at += static_cast<std::size_t>(entrySize)) {
    end = std::max(end, reach(table.data() + at));
  }
  return end;
}

}  // namespace

uint64_t LittleEndian(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

DocHeader DecodeDocHeader(const std::array<uint8_t, DocHeaderSize>& bytes) {
  DocHeader header;
  header.BodyAttr = bytes[0];
  header.BarAttr = bytes[1];
  header.LineCount = static_cast<uint16_t>(LittleEndian(&bytes[LineCountAt], 2));
  header.DataSize = static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(&bytes[DataSizeAt], 4)));
  return header;
}

std::array<uint8_t, DocHeaderSize> EncodeDocHeader(const DocHeader& header) {
  const auto size = static_cast<uint32_t>(header.DataSize);
  return {header.BodyAttr,
          header.BarAttr,
          static_cast<uint8_t>(header.LineCount & 0xFF),
          static_cast<uint8_t>(header.LineCount >> 8),
          static_cast<uint8_t>(size),
          static_cast<uint8_t>(size >> 8),
          static_cast<uint8_t>(size >> 16),
          static_cast<uint8_t>(size >> 24)};
}

namespace {

void PutLittleEndian(std::string& bytes, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

void PutRecord(std::string& bytes, uint16_t tag, uint32_t value) {
  PutLittleEndian(bytes, tag, 2);
  PutLittleEndian(bytes, MustUnderstand, 2);
  PutLittleEndian(bytes, record::ValueSize, 4);
  PutLittleEndian(bytes, value, 4);
}

// The records of the extension `bytes` (ExtensionSize of them, the size field first), which
// stands at file offset `at`, read into `head`; the first fault, or none.
HeadCheck ReadRecords(const std::vector<uint8_t>& bytes, uint64_t at, DocHead& head) {
  bool lineCountSeen = false;
  bool encodingSeen = false;
  std::size_t position = ExtensionSizeField;
  while (position < bytes.size()) {
    const uint64_t recordAt = at + position;
    const std::size_t left = bytes.size() - position;
    if (left < RecordHeaderSize) return {HeadFault::RecordHeaderCut, recordAt, static_cast<int64_t>(left)};
    const uint8_t* field = bytes.data() + position;
    const auto tag = static_cast<uint16_t>(LittleEndian(field, 2));
    const auto flags = static_cast<uint16_t>(LittleEndian(field + 2, 2));
    const uint64_t length = LittleEndian(field + 4, 4);
    if (length > left - RecordHeaderSize) return {HeadFault::RecordPastEnd, recordAt, static_cast<int64_t>(length), tag};
    const uint8_t* value = field + RecordHeaderSize;
    if (tag == record::LineCount || tag == record::TextEncoding) {
      bool& seen = tag == record::LineCount ? lineCountSeen : encodingSeen;
      if (seen) return {HeadFault::RecordRepeated, recordAt, 0, tag};
      if (length != record::ValueSize) return {HeadFault::RecordLength, recordAt, static_cast<int64_t>(length), tag};
      seen = true;
      const auto number = static_cast<uint32_t>(LittleEndian(value, 4));
      if (tag == record::LineCount) {
        if (number > static_cast<uint32_t>(limits::MaxLineCount)) {
          return {HeadFault::TooManyLines, recordAt + RecordHeaderSize, number, tag};
        }
        head.LineCount = number;
      } else if (number != static_cast<uint32_t>(TextEncoding::Cp437) && number != static_cast<uint32_t>(TextEncoding::Utf8)) {
        return {HeadFault::UnknownEncoding, recordAt + RecordHeaderSize, number, tag};
      } else {
        head.Encoding = static_cast<TextEncoding>(number);
      }
    } else if (flags & MustUnderstand) {
      return {HeadFault::UnknownRecord, recordAt, 0, tag};
    }
    position += RecordHeaderSize + static_cast<std::size_t>(length);
  }
  if (!lineCountSeen) return {HeadFault::NoLineCount, at};
  return {};
}

// The extension behind the DocHeader at `headAt`, read into `head`: its size, then its records.
HeadCheck ReadExtension(uint64_t headAt, const ReadUpToAt& read, DocHead& head) {
  const uint64_t at = headAt + DocHeaderSize;
  std::vector<uint8_t> bytes(ExtensionSizeField);
  const std::size_t gotSize = read(at, bytes.data(), ExtensionSizeField);
  if (gotSize < ExtensionSizeField) return {HeadFault::FileEndsInExtension, at + gotSize};
  const uint64_t size = LittleEndian(bytes.data(), 4);
  if (size < ExtensionSizeField) return {HeadFault::ExtensionTooSmall, at, static_cast<int64_t>(size)};
  if (size > limits::MaxExtensionSize) return {HeadFault::ExtensionTooLarge, at, static_cast<int64_t>(size)};
  bytes.resize(static_cast<std::size_t>(size));
  const std::size_t rest = bytes.size() - ExtensionSizeField;
  const std::size_t got = read(at + ExtensionSizeField, bytes.data() + ExtensionSizeField, rest);
  if (got < rest) return {HeadFault::FileEndsInExtension, at + ExtensionSizeField + got, static_cast<int64_t>(size)};
  head.ExtensionSize = static_cast<uint32_t>(size);
  return ReadRecords(bytes, at, head);
}

}  // namespace

bool NeedsExtendedForm(uint32_t lineCount, TextEncoding encoding) {
  return lineCount > static_cast<uint32_t>(limits::MaxOldFormLineCount) || encoding != TextEncoding::Cp437;
}

std::string EncodeDocHead(const DocHead& head) {
  const bool extended = NeedsExtendedForm(head.LineCount, head.Encoding);
  DocHeader header;
  header.BodyAttr = head.BodyAttr;
  header.BarAttr = head.BarAttr;
  header.LineCount = extended ? ExtendedFormMark : static_cast<uint16_t>(head.LineCount);
  header.DataSize = head.DataSize;
  const auto headerBytes = EncodeDocHeader(header);
  std::string bytes(headerBytes.begin(), headerBytes.end());
  if (extended) {
    PutLittleEndian(bytes, WrittenExtensionSize, 4);
    PutRecord(bytes, record::LineCount, head.LineCount);
    PutRecord(bytes, record::TextEncoding, static_cast<uint32_t>(head.Encoding));
  }
  return bytes;
}

bool IsDamage(HeadFault fault) {
  switch (fault) {
    case HeadFault::FileEndsInExtension:
    case HeadFault::ExtensionTooSmall:
    case HeadFault::RecordHeaderCut:
    case HeadFault::RecordPastEnd:
    case HeadFault::RecordLength:
    case HeadFault::RecordRepeated:
    case HeadFault::NoLineCount:
      return true;
    default:
      return false;
  }
}

HeadCheck ReadDocHead(const DocHeader& header, uint64_t headAt, const ReadUpToAt& read, DocHead& head) {
  head = DocHead{};
  head.BodyAttr = header.BodyAttr;
  head.BarAttr = header.BarAttr;
  head.DataSize = header.DataSize;
  if (header.LineCount == ExtendedFormMark) {
    if (const HeadCheck check = ReadExtension(headAt, read, head); check.fault != HeadFault::None) return check;
  } else {
    head.LineCount = header.LineCount;
    if (header.LineCount > limits::MaxOldFormLineCount) {
      return {HeadFault::TooManyLines, headAt + LineCountAt, header.LineCount};
    }
  }
  if (header.DataSize <= 0) return {HeadFault::NoData, headAt + DataSizeAt, header.DataSize};
  return {};
}

LineStep StepLine(const uint8_t* bytes, std::size_t size, std::size_t position, std::size_t taken) {
  const std::size_t room = static_cast<std::size_t>(limits::LineScanLimit) - taken;
  const std::size_t window = std::min(room, size - position);
  const std::size_t nul = FindByte(bytes + position, window, 0);
  if (nul != NotFound) return {nul, position + nul + 1, LineEnding::Nul};
  if (window == room) return {window, position + window, LineEnding::Limit};
  return {window, size, LineEnding::Open};
}

uint32_t DosImageEnd(uint16_t BytesInLastPage, uint16_t PageCount) {
  if (BytesInLastPage == 0) return static_cast<uint32_t>(PageCount) * 512u;
  return (static_cast<uint32_t>(PageCount) - 1u) * 512u + BytesInLastPage;
}

bool IsElfMagic(const uint8_t* first4) { return std::memcmp(first4, "\x7F" "ELF", 4) == 0; }

uint64_t ElfImageEnd(const ReadExactlyAt& read) {
  uint8_t ident[16];
  read(0, ident, sizeof ident);
  const ElfLayout& layout = ident[4] == 2 ? Elf64 : Elf32;
  uint8_t header[64];
  read(0, header, static_cast<std::size_t>(layout.headerSize));
  auto field = [&](const uint8_t* base, int offset, int width) {
    return LittleEndian(base + offset, width);
  };
  const uint64_t phoff = field(header, layout.phoff, layout.word);
  const uint64_t shoff = field(header, layout.shoff, layout.word);
  const uint64_t phentsize = field(header, layout.phentsize, 2);
  const uint64_t phnum = field(header, layout.phnum, 2);
  const uint64_t shentsize = field(header, layout.shentsize, 2);
  const uint64_t shnum = field(header, layout.shnum, 2);

  uint64_t end = static_cast<uint64_t>(layout.headerSize);
  if (phnum > 0) end = std::max(end, phoff + phnum * phentsize);
  if (shnum > 0) end = std::max(end, shoff + shnum * shentsize);

  if (phentsize >= static_cast<uint64_t>(layout.pFilesz + layout.word) && phentsize <= MaxEntrySize) {
    end = std::max(end, TableReach(read, phoff, phnum, phentsize, [&](const uint8_t* entry) {
                     return field(entry, layout.pOffset, layout.word) + field(entry, layout.pFilesz, layout.word);
                   }));
  }
  if (shentsize >= static_cast<uint64_t>(layout.shSize + layout.word) && shentsize <= MaxEntrySize) {
    end = std::max(end, TableReach(read, shoff, shnum, shentsize, [&](const uint8_t* entry) -> uint64_t {
                     if (field(entry, layout.shType, 4) == SectionNoBits) return 0;
                     return field(entry, layout.shOffset, layout.word) + field(entry, layout.shSize, layout.word);
                   }));
  }
  return end;
}

uint64_t FindImageEnd(const ReadExactlyAt& read, uint64_t fileSize) {
  uint8_t start[6];
  read(0, start, sizeof start);
  if (IsElfMagic(start)) return ElfImageEnd(read);
  if (std::memcmp(start, "MZ", 2) == 0) {
    if (const std::optional<uint64_t> signature = FindPeSignature(read, fileSize)) {
      return PeImageEnd(read, *signature, fileSize);
    }
  }
  return DosImageEnd(static_cast<uint16_t>(LittleEndian(&start[2], 2)),
                     static_cast<uint16_t>(LittleEndian(&start[4], 2)));
}

}  // namespace selfdoc
