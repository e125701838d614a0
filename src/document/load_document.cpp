#include "document/load_document.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/doc_format.hpp"
#include "base/limits.hpp"
#include "base/runtime_error.hpp"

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

// DocData, with one NUL behind the data so that no scan of a line can run past the block: the
// file's bytes seen in place where the file gives them so, else a block read full.
MemoryBlock LoadDocData(const DocHeader& header, ByteSource& file, const AllocateBlock& allocate) {
  if (header.DataSize <= 0) return {};
  const auto size = static_cast<std::size_t>(header.DataSize);
  // A file too short for the data is found before the memory is taken.
  if (file.BytesLeft() < size) EndWithRuntimeError({errors::ShortRead, 0});
  if (MemoryBlock mapped = file.MapBytes(size)) return mapped;
  MemoryBlock data = allocate(size + 1);
  if (!data) return {};
  data[size] = 0;
  ReadDocData(file, data.get(), header.DataSize);
  return data;
}

}  // namespace

std::optional<Document> LoadDocument(ByteSource& file, const AllocateBlock& allocate) {
  const DocHeader header = ReadDocHeader(file);
  // More lines than the format's reader can index are refused before any memory is taken.
  if (header.LineCount > limits::MaxLineCount) return std::nullopt;
  MemoryBlock data = LoadDocData(header, file, allocate);
  if (!data) return std::nullopt;
  file.Close();
  return Document(header, std::move(data));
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

}  // namespace selfdoc
