#include "base/doc_format.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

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
  header.LineCount = static_cast<uint16_t>(LittleEndian(&bytes[2], 2));
  header.DataSize = static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(&bytes[4], 4)));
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
