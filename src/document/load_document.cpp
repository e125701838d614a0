#include "document/load_document.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "app/state.hpp"
#include "document/doc_format.hpp"
#include "platform/byte_file.hpp"
#include "platform/large_block.hpp"
#include "platform/runtime_error.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"
#include "platform/system.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadBlockSize = 4096;
constexpr std::size_t LineScanLimit = 65535;

[[noreturn]] void AbortNotFound(const std::string& name) {
  ConsoleWriteLine("Fatal Error!  Unable to locate " + FoldUpper(FileNameAsText(name)));
  EndProgram(1);
}

DocHeader ReadDocHeader(ByteFile& file) {
  file.Seek(FindImageEnd([&](uint64_t offset, void* dest, std::size_t count) {
    file.Seek(offset);
    file.ReadExactly(dest, count);
  }));
  std::array<uint8_t, DocHeaderSize> bytes;
  file.ReadExactly(bytes.data(), bytes.size());
  return DecodeDocHeader(bytes);
}

// The line table: entries 1 to LineCount + 1 (entry 0 is not used), all null. More lines than the table's 16-bit byte size
// can hold are refused before any entry is written.
void AllocateLineTable() {
  if (State.LineCount > MaxLineCount) AbortNoMemory();
  State.LineTable.reset(new (std::nothrow) const uint8_t*[State.LineCount + 2u]());
  if (!State.LineTable) AbortNoMemory();
}

// DocData, with one NUL behind the data so that no scan of a line can run past the block.
void AllocateDocData(ByteFile& file) {
  if (State.DataSize <= 0) AbortNoMemory();
  // A file too short for the data is found before the memory is taken.
  if (file.BytesLeft() < static_cast<uint64_t>(State.DataSize)) RaiseRuntimeError(errors::ShortRead);
  State.DocData = AllocateLargeBlock(static_cast<std::size_t>(State.DataSize) + 1);
  if (!State.DocData) AbortNoMemory();
  State.DocData[static_cast<std::size_t>(State.DataSize)] = 0;
}

}  // namespace

void AbortNoMemory() {
  ConsoleWriteLine("ERROR!  Insufficient memory to initialize data!");
  EndProgram(2);
}

void LoadDocument() {
  const std::string name = ProgramPath();
  if (name.empty()) AbortNotFound(ProgramStartName());
  if (!FileIsPresent(name)) AbortNotFound(name);

  ByteFile file;
  file.OpenForReading(name);
  const DocHeader header = ReadDocHeader(file);
  State.BodyAttr = MapAttr(header.BodyAttr);
  State.BarAttr = MapAttr(header.BarAttr);
  State.LineCount = header.LineCount;
  State.DataSize = header.DataSize;

  AllocateLineTable();
  AllocateDocData(file);
  ReadDocData(file, State.DocData.get(), State.DataSize);
  file.Close();
  BuildLineIndex();
}

void ReadDocData(ByteFile& file, uint8_t* dest, int32_t count) {
  auto remaining = static_cast<std::size_t>(std::max(count, 0));
  while (remaining > 0) {
    const std::size_t got = file.ReadUpTo(dest, std::min(ReadBlockSize, remaining));
    if (got == 0) RaiseRuntimeError(errors::ShortRead);
    dest += got;
    remaining -= got;
  }
}

void BuildLineIndex() {
  const uint8_t* data = State.DocData.get();
  const auto size = static_cast<std::size_t>(State.DataSize);
  std::size_t position = 0;
  const uint32_t lastEntry = std::max<uint32_t>(1, State.LineCount);
  for (uint32_t i = 1; i <= lastEntry; ++i) {
    // Lines the data runs out before are empty: they point at the NUL behind the data.
    State.LineTable[i] = data + position;
    const std::size_t window = std::min(LineScanLimit, size - position);
    const void* nul = std::memchr(data + position, 0, window);
    position += nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (data + position)) + 1
                    : window;
  }
  const int32_t lastTop = static_cast<int32_t>(State.LineCount) - (ScreenRows() - 1) + 1;
  State.LastTopLine = lastTop <= 0 ? 1 : lastTop;
}

}  // namespace selfdoc
