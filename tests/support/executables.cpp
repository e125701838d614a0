#include "executables.hpp"

#include <algorithm>

namespace selfdoc::testing {
namespace {

constexpr uint32_t DosPageSize = 512;

// Writes a little-endian field of `width` bytes, growing the file to hold it.
void Put(std::string& bytes, uint64_t offset, uint64_t value, int width) {
  const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(width);
  if (bytes.size() < end) bytes.resize(end);
  for (int i = 0; i < width; ++i) bytes[offset + static_cast<uint64_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string ElfBytes(const ElfFile& elf) {
  const int word = elf.is64 ? 8 : 4;
  const uint64_t headerSize = elf.is64 ? 64 : 52, phentsize = elf.is64 ? 56 : 32, shentsize = elf.is64 ? 64 : 40;
  std::string bytes(headerSize, '\0');
  bytes.replace(0, 4, "\x7F" "ELF");
  bytes[4] = elf.is64 ? 2 : 1;  // EI_CLASS
  bytes[5] = 1;                 // little-endian
  bytes[6] = 1;                 // EI_VERSION
  Put(bytes, 16, 2, 2);         // ET_EXEC
  Put(bytes, 18, elf.machine, 2);
  Put(bytes, 24, 0x401000, word);
  Put(bytes, elf.is64 ? 32 : 28, elf.phoff, word);
  Put(bytes, elf.is64 ? 40 : 32, elf.claimedShoff.value_or(elf.shoff), word);
  Put(bytes, elf.is64 ? 52 : 40, headerSize, 2);
  Put(bytes, elf.is64 ? 54 : 42, elf.segments.empty() ? 0 : phentsize, 2);
  Put(bytes, elf.is64 ? 56 : 44, elf.segments.size(), 2);
  Put(bytes, elf.is64 ? 58 : 46, elf.sections.empty() ? 0 : shentsize, 2);
  Put(bytes, elf.is64 ? 60 : 48, elf.sections.size(), 2);
  const uint64_t tablesEnd =
      std::max(elf.phoff + elf.segments.size() * phentsize, elf.shoff + elf.sections.size() * shentsize);
  bytes.resize(std::max<std::size_t>({bytes.size(), static_cast<std::size_t>(tablesEnd), elf.size}));
  for (std::size_t i = 0; i < elf.segments.size(); ++i) {
    const uint64_t at = elf.phoff + i * phentsize;
    const ElfSegment& s = elf.segments[i];
    Put(bytes, at, 1, 4);  // PT_LOAD
    Put(bytes, at + (elf.is64 ? 8 : 4), s.offset, word);
    Put(bytes, at + (elf.is64 ? 16 : 8), 0x400000 + s.offset, word);      // p_vaddr
    Put(bytes, at + (elf.is64 ? 24 : 12), 0x400000 + s.offset, word);     // p_paddr
    Put(bytes, at + (elf.is64 ? 32 : 16), s.fileSize, word);
    Put(bytes, at + (elf.is64 ? 40 : 20), s.fileSize + 0x100000, word);  // p_memsz
  }
  for (std::size_t i = 0; i < elf.sections.size(); ++i) {
    const uint64_t at = elf.shoff + i * shentsize;
    const ElfSection& s = elf.sections[i];
    Put(bytes, at + 4, s.type, 4);
    Put(bytes, at + (elf.is64 ? 16 : 12), 0x400000 + s.offset, word);  // sh_addr
    Put(bytes, at + (elf.is64 ? 24 : 16), s.offset, word);
    Put(bytes, at + (elf.is64 ? 32 : 20), s.size, word);
  }
  return bytes;
}

std::string ElfFileWithSectionTableAt(uint64_t sectionTableAt) {
  return ElfBytes({.shoff = 64, .sections = {{0, 0, 0}}, .claimedShoff = sectionTableAt, .size = 4096});
}

std::string DosHeader(uint32_t imageEnd) {
  std::string header;
  Put(header, 0, 'M' | 'Z' << 8, 2);
  Put(header, 2, imageEnd % DosPageSize, 2);                       // BytesInLastPage
  Put(header, 4, (imageEnd + DosPageSize - 1) / DosPageSize, 2);  // PageCount
  return header;
}

std::string DosStub(uint32_t imageEnd, std::size_t size) {
  std::string stub(size, '\0');
  for (std::size_t i = 0; i < size; ++i) stub[i] = static_cast<char>('a' + i % 26);
  const std::string header = DosHeader(imageEnd);
  return stub.replace(0, header.size(), header);
}

}  // namespace selfdoc::testing
