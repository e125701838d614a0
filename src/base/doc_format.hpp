// The document appended behind the viewer's program image: where the image ends, the head that
// follows it (the 8-byte DocHeader, and in the extended form the extension behind it) and the
// rule by which the line data is cut into lines. Read by the loader and `selfdoc info`, written by
// the packer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace selfdoc {

constexpr std::size_t DocHeaderSize = 8;

struct DocHeader {
  uint8_t BodyAttr = 0;
  uint8_t BarAttr = 0;
  uint16_t LineCount = 0;
  int32_t DataSize = 0;
};

DocHeader DecodeDocHeader(const std::array<uint8_t, DocHeaderSize>& bytes);
std::array<uint8_t, DocHeaderSize> EncodeDocHeader(const DocHeader& header);

// ---- The two forms ----
//
// The old form: DocHeader, then the line data. The extended form: DocHeader with LineCount
// ExtendedFormMark, the extension, then the line data. The extension is a 32-bit ExtensionSize
// (its bytes, this field included) and records up to that size, each a 16-bit Tag, 16-bit Flags,
// a 32-bit Length and Length bytes of value. All numbers are little-endian.

// DocHeader's LineCount in the extended form: the true count is the extension's.
constexpr uint16_t ExtendedFormMark = 0xFFFF;
constexpr std::size_t ExtensionSizeField = 4;
constexpr std::size_t RecordHeaderSize = 8;
// Flags bit 0: a reader that does not know the record cannot load the document.
constexpr uint16_t MustUnderstand = 0x0001;

// The records a reader knows, each with a 32-bit value.
namespace record {
constexpr uint16_t LineCount = 1;     // the true line count
constexpr uint16_t TextEncoding = 2;  // the text's encoding, a TextEncoding
constexpr std::size_t ValueSize = 4;
}  // namespace record

// The text encoding of the line data, as the extension stores it.
enum class TextEncoding : uint32_t {
  Cp437 = 0,  // one byte a character, each shown as its code page 437 glyph
  Utf8 = 1,   // UTF-8: a character of any script, shown in its own cells
};

// The extension the packer writes: its size field, the line count and the text encoding.
constexpr uint32_t WrittenExtensionSize = ExtensionSizeField + 2 * (RecordHeaderSize + record::ValueSize);

// What a document's head says: DocHeader's fields, and in the extended form the extension's.
struct DocHead {
  uint8_t BodyAttr = 0;
  uint8_t BarAttr = 0;
  uint32_t LineCount = 0;  // the true count: DocHeader's in the old form, the extension's in the extended
  int32_t DataSize = 0;
  TextEncoding Encoding = TextEncoding::Cp437;
  uint32_t ExtensionSize = 0;  // 0 in the old form

  // Where the line data begins, counted from the image end.
  uint64_t DataOffset() const { return DocHeaderSize + ExtensionSize; }
};

// Whether a document needs the extended form: more lines than the old form holds, or a text that
// is not code page 437. Otherwise it is written in the old form, byte for byte as always.
bool NeedsExtendedForm(uint32_t lineCount, TextEncoding encoding);

// The bytes of the head a writer writes for `head` (its ExtensionSize aside): DocHeader alone,
// or DocHeader and the extension of WrittenExtensionSize bytes where the document needs it.
std::string EncodeDocHead(const DocHead& head);

// Why a head cannot be taken as it stands. A damaged head ends the viewer with the read error
// 100; one that holds together but asks for what the reader cannot do is the memory failure.
enum class HeadFault {
  None,
  // Damage.
  FileEndsInExtension,    // the file ends inside the extension
  ExtensionTooSmall,      // ExtensionSize less than its own field
  RecordHeaderCut,        // too few bytes of the extension left for a record's header
  RecordPastEnd,          // a record's value runs past the end of the extension
  RecordLength,           // a known record whose Length is not that of its value
  RecordRepeated,         // a known record a second time
  NoLineCount,            // an extension without the line count record
  // What the reader cannot load.
  NoData,             // DataSize 0 or less
  TooManyLines,       // more lines than the form holds
  ExtensionTooLarge,  // more than limits::MaxExtensionSize bytes of extension
  UnknownRecord,      // a record marked MustUnderstand that the reader does not know
  UnknownEncoding,    // a text encoding the reader does not know
};

// The first fault of a head: what it is, the file offset of the field or record that has it, and
// the value found there (a size, a Length, a count, an encoding) with the record's tag.
struct HeadCheck {
  HeadFault fault = HeadFault::None;
  uint64_t at = 0;
  int64_t value = 0;
  uint16_t tag = 0;
};

bool IsDamage(HeadFault fault);

// Reads up to `count` bytes at `offset` into `dest` and returns how many it read: fewer only where
// the file ends.
using ReadUpToAt = std::function<std::size_t(uint64_t offset, uint8_t* dest, std::size_t count)>;

// The head of the document whose DocHeader, `header`, stands at `headAt`: in the extended form
// the extension behind it is read and checked, record by record; a record the reader does not know
// is passed over, unless it is marked MustUnderstand. Fills `head` and returns the first fault.
HeadCheck ReadDocHead(const DocHeader& header, uint64_t headAt, const ReadUpToAt& read, DocHead& head);

// ---- Lines ----
//
// The line data is cut into lines by one rule: a line ends at its NUL, or after
// limits::LineScanLimit bytes without one, and the next line begins right behind it.

enum class LineEnding {
  Nul,    // at its NUL
  Limit,  // after LineScanLimit bytes without one
  Open,   // not within the bytes given: the line goes on behind them, or the data ends in it
};

struct LineStep {
  std::size_t length;  // the line's bytes among those given, its NUL left out
  std::size_t next;    // where the next line begins, or the end of the bytes given (Open)
  LineEnding ending;
};

// The rule applied to the line that begins at `position` of bytes[0, size), or goes on there with
// `taken` bytes of it in the bytes before (a piece of the data read earlier).
LineStep StepLine(const uint8_t* bytes, std::size_t size, std::size_t position, std::size_t taken = 0);

// The image end of a DOS executable from its header fields BytesInLastPage (offset 2) and
// PageCount (offset 4), in 32-bit arithmetic.
uint32_t DosImageEnd(uint16_t BytesInLastPage, uint16_t PageCount);

// The unsigned little-endian number of `width` bytes (at most 8) at `bytes`.
uint64_t LittleEndian(const uint8_t* bytes, int width);

// Reads exactly `count` bytes at `offset` into `dest`; raises its caller's error when the file
// is shorter.
using ReadExactlyAt = std::function<void(uint64_t offset, void* dest, std::size_t count)>;

// True when the first four bytes of a file are the ELF magic.
bool IsElfMagic(const uint8_t* first4);

// The end of an ELF file's image: the furthest byte that its header, program headers, section
// header table, segments or sections stored in the file (all but SHT_NOBITS) reach. Everything
// after it is free for an appended document.
uint64_t ElfImageEnd(const ReadExactlyAt& read);

// The image end of a file of `fileSize` bytes: the ELF rule for an ELF file, the PE rule for an
// "MZ" file with a PE header (base/pe_image.hpp), the DOS header rule for every other.
uint64_t FindImageEnd(const ReadExactlyAt& read, uint64_t fileSize);

}  // namespace selfdoc
