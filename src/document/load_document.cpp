#include "document/load_document.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/doc_format.hpp"
#include "base/runtime_error.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadBlockSize = 4096;

// The head behind the program image, the file left at the start of the line data. Headers that
// point past the end of the file, however far, make the read that finds nothing there: the read
// error 100. (A position so far that the system cannot seek to stands at the end.) A damaged head
// is the read error 100 too; one that the viewer cannot load is none.
std::optional<DocHead> ReadHead(ByteSource& file) {
  const uint64_t fileSize = file.BytesLeft();  // just opened: the whole file
  const auto seekWithin = [&](uint64_t position) { file.Seek(std::min(position, fileSize)); };
  const uint64_t headAt = FindImageEnd([&](uint64_t offset, void* dest, std::size_t count) {
    seekWithin(offset);
    file.ReadExactly(dest, count);
  }, fileSize);
  seekWithin(headAt);
  std::array<uint8_t, DocHeaderSize> bytes;
  file.ReadExactly(bytes.data(), bytes.size());
  DocHead head;
  const HeadCheck check = ReadDocHead(DecodeDocHeader(bytes), headAt, [&](uint64_t offset, uint8_t* dest, std::size_t count) {
    seekWithin(offset);
    std::size_t got = 0;
    while (got < count) {
      const std::size_t n = file.ReadUpTo(dest + got, count - got);
      if (n == 0) break;
      got += n;
    }
    return got;
  }, head);
  if (IsDamage(check.fault)) EndWithRuntimeError({errors::ShortRead, 0});
  if (check.fault != HeadFault::None) return std::nullopt;
  seekWithin(headAt + head.DataOffset());
  return head;
}

// DocData, with one NUL behind the data so that no scan of a line can run past the block: the
// file's bytes seen in place where the file gives them so, else a block read full.
MemoryBlock LoadDocData(const DocHead& head, ByteSource& file, const AllocateBlock& allocate) {
  const auto size = static_cast<std::size_t>(head.DataSize);
  // A file too short for the data is found before the memory is taken.
  if (file.BytesLeft() < size) EndWithRuntimeError({errors::ShortRead, 0});
  if (MemoryBlock mapped = file.MapBytes(size)) return mapped;
  MemoryBlock data = allocate(size + 1);
  if (!data) return {};
  data[size] = 0;
  ReadDocData(file, data.get(), head.DataSize);
  return data;
}

}  // namespace

std::optional<Document> LoadDocument(ByteSource& file, const AllocateBlock& allocate) {
  // A head the viewer cannot load is refused before any memory is taken.
  const std::optional<DocHead> head = ReadHead(file);
  if (!head) return std::nullopt;
  MemoryBlock data = LoadDocData(*head, file, allocate);
  if (!data) return std::nullopt;
  file.Close();
  return Document(*head, std::move(data));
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
