#include "damaged_documents.hpp"

#include "base/doc_format.hpp"
#include "base/limits.hpp"

namespace selfdoc::testing {
namespace {

// The offsets of the file, with the image ending at 64: DocHeader at 64, ExtensionSize at 72, the
// first record at 76 (its value at 84), the second at 88 (its value at 96), the data at 100 where
// the extension is the packer's.
const std::vector<std::string> Lines = {"one", "two", "three"};
const std::string Data("one\0two\0three\0", 14);

std::string Value(uint64_t value) { return LittleEndianBytes(value, 4); }

DocumentFile Extended(const std::string& extension) { return {.lines = Lines, .extension = extension}; }
DocumentFile Extended(const std::vector<ExtensionRecord>& records) { return Extended(ExtensionBytes(records)); }

const ExtensionRecord CountOf3{record::LineCount, MustUnderstand, Value(3)};
const ExtensionRecord Cp437{record::TextEncoding, MustUnderstand, Value(0)};

}  // namespace

std::vector<DamagedDocument> DamagedDocuments() {
  const std::vector<std::string> shown = Lines;
  const std::string damaged = "the extension is damaged: ";
  return {
      // Sound.
      {"the packer's extension", Extended(ExtensionOf(3)), 0, shown, ""},
      {"a record the viewer does not know, not marked, is passed over",
       Extended({CountOf3, {9, 0, "abcdef"}, Cp437}), 0, shown, ""},
      {"no text encoding record: code page 437", Extended({CountOf3}), 0, shown, ""},
      // The header's count.
      {"an old form's LineCount past 16,382", {.lines = Lines, .lineCount = 16383}, 2, {},
       "LineCount is 16383, more than the 16,382 lines of a document without an extension (LineCount 0xFFFF marks "
       "the extended form)"},
      {"LineCount 0xFFFF and no extension: the data is taken for one", {.lines = Lines, .lineCount = ExtendedFormMark},
       2, {}, "the ExtensionSize at offset 72 is 6647407, more than the 65,536 bytes the viewer reads"},
      // The records' lengths.
      {"an ExtensionSize less than its own field", Extended(ExtensionBytes({CountOf3, Cp437}, 3)), 100, {},
       damaged + "its ExtensionSize at offset 72 is 3, less than the 4 bytes of that field"},
      {"an ExtensionSize past the end of the file", Extended(ExtensionBytes({CountOf3, Cp437}, 1000)), 100, {},
       damaged + "the file ends inside it, at offset 114"},
      {"an ExtensionSize past what the viewer reads", Extended(ExtensionBytes({CountOf3, Cp437}, 65537)), 2, {},
       "the ExtensionSize at offset 72 is 65537, more than the 65,536 bytes the viewer reads"},
      {"an ExtensionSize that cuts a record's header", Extended(ExtensionBytes({CountOf3, Cp437}, 33)), 100, {},
       damaged + "the 5 bytes at offset 100 are too few for a record's header of 8 bytes"},
      {"a record's Length past the extension's end",
       Extended({CountOf3, {record::TextEncoding, MustUnderstand, Value(0), 100}}), 100, {},
       damaged + "the record at offset 88 (tag 2) has Length 100, which runs past the extension's end"},
      {"a line count of 8 bytes", Extended({{record::LineCount, MustUnderstand, LittleEndianBytes(3, 8)}, Cp437}), 100,
       {}, damaged + "the line count record at offset 76 has Length 8, not 4"},
      {"a text encoding of 2 bytes", Extended({CountOf3, {record::TextEncoding, MustUnderstand, std::string(2, '\0')}}), 100, {},
       damaged + "the text encoding record at offset 88 has Length 2, not 4"},
      {"a second line count", Extended({CountOf3, CountOf3}), 100, {},
       damaged + "a second line count record at offset 88"},
      {"no line count", Extended({Cp437}), 100, {},
       damaged + "the extension at offset 72 has no line count record (tag 1)"},
      // Records the viewer does not know.
      {"a record marked as one the viewer must understand", Extended({CountOf3, {9, MustUnderstand, "x"}}), 2, {},
       "the record at offset 88 has tag 9, which the viewer does not know, and is marked as one it must understand"},
      {"a text encoding the viewer does not know", Extended({CountOf3, {record::TextEncoding, MustUnderstand, Value(2)}}),
       2, {}, "the text encoding at offset 96 is 2, which the viewer does not know (0 is code page 437, 1 UTF-8)"},
      // The true count against the data.
      {"a count of more lines than the data holds", Extended(ExtensionOf(4)), 0, {"one", "two", "three", ""},
       "line 4 has no NUL before the end of the data at offset 114"},
      {"a count of fewer lines than the data holds", Extended(ExtensionOf(2)), 0, {"one", "two", ""},
       "6 bytes of data follow line 2, the last line by LineCount, from offset 108"},
      {"a count past the most lines a document holds", Extended(ExtensionOf(limits::MaxLineCount + 1u)), 2, {},
       "the line count at offset 84 is 2147483138, more than the 2,147,483,137 lines a document holds"},
      // Files cut short.
      {"a file cut inside ExtensionSize", Extended(ExtensionOf(3)), 100, {}, damaged + "the file ends inside it, at offset 74",
       74},
      {"a file cut inside a record", Extended(ExtensionOf(3)), 100, {}, damaged + "the file ends inside it, at offset 90",
       90},
      {"a file cut inside the data", Extended(ExtensionOf(3)), 100, {},
       "the file ends at offset 105, 9 bytes before the end of the line data", 105},
  };
}

std::string DamagedDocumentBytes(const DamagedDocument& damaged) {
  std::string bytes = DocumentBytes(damaged.document);
  if (damaged.fileSize > 0) bytes.resize(damaged.fileSize);
  return bytes;
}

}  // namespace selfdoc::testing
