#include "document/load_document.hpp"

#include <algorithm>
#include <array>

#include "text/doc_format.hpp"
#include "text/find_text.hpp"
#include "text/limits.hpp"
#include "text/runtime_error.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadBlockSize = 4096;

// Headers that point past the end of the file, however far, make the read that finds nothing
// there: the read error 100. (A position so far that the system cannot seek to stands at the end.)
DocHeader ReadDocHeader(ByteSource& file) {
  const uint64_t fileSize = file.BytesLeft();  // just opened: the whole file
  const auto seekWithin = [&](uint64_t position) { file.Seek(std::min(position, fileSize)); };
  seekWithin(FindImageEnd([&](uint64_t offset, void* dest, std::size_t count) {
    seekWithin(offset);
    file.ReadExactly(dest, count);
  }, fileSize));
  std::array<uint8_t, DocHeaderSize> bytes;
  file.ReadExactly(bytes.data(), bytes.size());
  return DecodeDocHeader(bytes);
}

// The line table: entries 1 to LineCount + 1 (entry 0 is not used), all null. More lines than the
// format's reader can index are refused before any entry is written.
bool AllocateLineTable(Document& document) {
  if (document.LineCount > limits::MaxLineCount) return false;
  document.LineTable.assign(static_cast<std::size_t>(document.LineCount) + 2, nullptr);
  return true;
}

// DocData, with one NUL behind the data so that no scan of a line can run past the block: the
// file's bytes seen in place where the file gives them so, else a block read full.
bool LoadDocData(Document& document, ByteSource& file, const AllocateBlock& allocate) {
  if (document.DataSize <= 0) return false;
  const auto size = static_cast<std::size_t>(document.DataSize);
  // A file too short for the data is found before the memory is taken.
  if (file.BytesLeft() < size) EndWithRuntimeError({errors::ShortRead, 0});
  document.DocData = file.MapBytes(size);
  if (document.DocData) return true;
  document.DocData = allocate(size + 1);
  if (!document.DocData) return false;
  document.DocData[size] = 0;
  ReadDocData(file, document.DocData.get(), document.DataSize);
  return true;
}

}  // namespace

std::optional<Document> LoadDocument(ByteSource& file, const AllocateBlock& allocate) {
  const DocHeader header = ReadDocHeader(file);
  Document document;
  document.BodyAttr = header.BodyAttr;
  document.BarAttr = header.BarAttr;
  document.LineCount = header.LineCount;
  document.DataSize = header.DataSize;

  if (!AllocateLineTable(document) || !LoadDocData(document, file, allocate)) return std::nullopt;
  file.Close();
  BuildLineIndex(document);
  return document;
}

void ReadDocData(ByteSource& file, uint8_t* dest, int32_t count) {
  auto remaining = static_cast<std::size_t>(std::max(count, 0));
  while (remaining > 0) {
    const std::size_t got = file.ReadUpTo(dest, std::min(ReadBlockSize, remaining));
    if (got == 0) EndWithRuntimeError({errors::ShortRead, 0});
    dest += got;
    remaining -= got;
  }
}

void BuildLineIndex(Document& document) {
  const uint8_t* data = document.DocData.get();
  const auto size = static_cast<std::size_t>(document.DataSize);
  std::size_t position = 0;
  const int lastEntry = std::max(1, document.LineCount);
  for (int i = 1; i <= lastEntry; ++i) {
    // Lines the data runs out before are empty: they point at the NUL behind the data.
    document.LineTable[static_cast<std::size_t>(i)] = data + position;
    const std::size_t window = std::min(static_cast<std::size_t>(limits::LineScanLimit), size - position);
    const std::size_t nul = FindByte(data + position, window, 0);
    position += nul != NotFound ? nul + 1 : window;
  }
}

}  // namespace selfdoc
