// Executables made for the tests: ELF files with the headers and tables each case needs, and
// DOS executables whose header puts their image end where a case needs it. Only the fields a
// case sets are filled in; every other byte is zero, or a DOS stub's pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selfdoc::testing {

struct ElfSegment {
  uint64_t offset, fileSize;
};
struct ElfSection {
  uint32_t type;  // ElfProgBits, ElfNoBits ...
  uint64_t offset, size;
};
constexpr uint32_t ElfProgBits = 1, ElfNoBits = 8;
constexpr uint16_t ElfMachineX86_64 = 62;

struct ElfFile {
  bool is64 = true;
  uint64_t phoff = 0;
  std::vector<ElfSegment> segments = {};
  uint64_t shoff = 0;
  std::vector<ElfSection> sections = {};
  std::optional<uint64_t> claimedShoff = {};  // the header's e_shoff, where it is not shoff
  uint16_t machine = ElfMachineX86_64;
  std::size_t size = 0;  // the file is at least this long, zeros behind its tables
};

// The header and both tables of a little-endian ELF file, laid out as files of its class have
// them; nothing else of the file is there. Addresses and memory sizes differ from the offsets and
// file sizes, so that a field read from the wrong place shows.
std::string ElfBytes(const ElfFile& elf);

// A 4 KiB 64-bit ELF file whose header claims one section header at `sectionTableAt`, and has
// nothing else: a damaged header where that lies past the file.
std::string ElfFileWithSectionTableAt(uint64_t sectionTableAt);

// The first bytes of a DOS executable: "MZ" and the page fields (BytesInLastPage, PageCount) that
// put its image end at `imageEnd`.
std::string DosHeader(uint32_t imageEnd);

// A DOS executable of `size` bytes with that header; its other bytes are a pattern (a to z), so
// that a copy of it can be told from zeros.
std::string DosStub(uint32_t imageEnd, std::size_t size);

}  // namespace selfdoc::testing
