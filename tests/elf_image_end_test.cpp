// Where an ELF file's image ends, from headers made for each case in both classes: the furthest
// byte may be reached by a segment, a section, either header table or the file header alone, and
// a section that takes no room in the file (SHT_NOBITS) does not count. A header that places its
// section table past the file, however far, makes a read there, which the caller reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/doc_format.hpp"

namespace selfdoc {
namespace {

struct Segment {
  uint64_t offset, fileSize;
};
struct Section {
  uint32_t type;
  uint64_t offset, size;
};
constexpr uint32_t ProgBits = 1, NoBits = 8;

struct ElfFile {
  bool is64;
  uint64_t phoff;
  std::vector<Segment> segments;
  uint64_t shoff;
  std::vector<Section> sections;
  std::optional<uint64_t> claimedShoff = {};  // the header's e_shoff, where it is not shoff
};

void Put(std::vector<uint8_t>& bytes, uint64_t offset, uint64_t value, int width) {
  if (bytes.size() < offset + static_cast<uint64_t>(width)) bytes.resize(offset + static_cast<uint64_t>(width));
  for (int i = 0; i < width; ++i) bytes[offset + static_cast<uint64_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The header and both tables, laid out as ELF files of the class have them; nothing else of the
// file is there. Addresses and memory sizes differ from the offsets and file sizes, so that a
// field read from the wrong place shows.
std::vector<uint8_t> ElfHeaders(const ElfFile& elf) {
  const int word = elf.is64 ? 8 : 4;
  const uint64_t headerSize = elf.is64 ? 64 : 52, phentsize = elf.is64 ? 56 : 32, shentsize = elf.is64 ? 64 : 40;
  std::vector<uint8_t> bytes(headerSize);
  std::memcpy(bytes.data(), "\x7F" "ELF", 4);
  bytes[4] = elf.is64 ? 2 : 1;  // EI_CLASS
  bytes[5] = 1;                 // little-endian
  bytes[6] = 1;
  Put(bytes, 16, 2, 2);  // ET_EXEC
  Put(bytes, 24, 0x401000, word);
  Put(bytes, elf.is64 ? 32 : 28, elf.phoff, word);
  Put(bytes, elf.is64 ? 40 : 32, elf.claimedShoff.value_or(elf.shoff), word);
  Put(bytes, elf.is64 ? 52 : 40, headerSize, 2);
  Put(bytes, elf.is64 ? 54 : 42, elf.segments.empty() ? 0 : phentsize, 2);
  Put(bytes, elf.is64 ? 56 : 44, elf.segments.size(), 2);
  Put(bytes, elf.is64 ? 58 : 46, elf.sections.empty() ? 0 : shentsize, 2);
  Put(bytes, elf.is64 ? 60 : 48, elf.sections.size(), 2);
  const uint64_t tablesEnd = std::max(elf.phoff + elf.segments.size() * phentsize, elf.shoff + elf.sections.size() * shentsize);
  bytes.resize(std::max<uint64_t>(bytes.size(), tablesEnd));
  for (std::size_t i = 0; i < elf.segments.size(); ++i) {
    const uint64_t at = elf.phoff + i * phentsize;
    const Segment& s = elf.segments[i];
    Put(bytes, at, 1, 4);  // PT_LOAD
    Put(bytes, at + (elf.is64 ? 8 : 4), s.offset, word);
    Put(bytes, at + (elf.is64 ? 16 : 8), 0x400000 + s.offset, word);      // p_vaddr
    Put(bytes, at + (elf.is64 ? 24 : 12), 0x400000 + s.offset, word);     // p_paddr
    Put(bytes, at + (elf.is64 ? 32 : 16), s.fileSize, word);
    Put(bytes, at + (elf.is64 ? 40 : 20), s.fileSize + 0x100000, word);  // p_memsz
  }
  for (std::size_t i = 0; i < elf.sections.size(); ++i) {
    const uint64_t at = elf.shoff + i * shentsize;
    const Section& s = elf.sections[i];
    Put(bytes, at + 4, s.type, 4);
    Put(bytes, at + (elf.is64 ? 16 : 12), 0x400000 + s.offset, word);  // sh_addr
    Put(bytes, at + (elf.is64 ? 24 : 16), s.offset, word);
    Put(bytes, at + (elf.is64 ? 32 : 20), s.size, word);
  }
  return bytes;
}

TEST(ImageEnd, ElfTheFurthestOfHeadersTablesSegmentsAndStoredSections) {
  struct Case {
    const char* name;
    ElfFile elf;
    std::optional<uint64_t> imageEnd;  // none: the image end asks for a read past the file
  };
  const std::vector<Segment> segments = {{0, 0x800}, {0x1000, 0x2345}};  // reach 0x3345
  const std::vector<Section> sections = {{0, 0, 0}, {ProgBits, 0x1000, 0x2000}, {ProgBits, 0x3000, 0x123}};  // 0x3123
  const Case cases[] = {
      {"64: a segment", {true, 64, segments, 0x3000, {{0, 0, 0}, {ProgBits, 0x1000, 0x100}}}, 0x3345},
      {"32: a segment", {false, 52, segments, 0x3000, {{0, 0, 0}, {ProgBits, 0x1000, 0x100}}}, 0x3345},
      {"64: a section", {true, 64, {{0, 0x800}}, 0x800, sections}, 0x3123},
      {"32: a section", {false, 52, {{0, 0x800}}, 0x800, sections}, 0x3123},
      {"64: the section header table", {true, 64, segments, 0x4000, sections}, 0x4000 + 3 * 64},
      {"32: the section header table", {false, 52, segments, 0x4000, sections}, 0x4000 + 3 * 40},
      {"64: the program header table", {true, 0x5000, segments, 0x800, sections}, 0x5000 + 2 * 56},
      {"32: the program header table", {false, 0x5000, segments, 0x800, sections}, 0x5000 + 2 * 32},
      {"64: the file header alone", {true, 0, {}, 0, {}}, 64},
      {"32: the file header alone", {false, 0, {}, 0, {}}, 52},
      {"64: a NOBITS section beyond all", {true, 64, segments, 0x3200, {{NoBits, 0x9000, 0x8000}}}, 0x3345},
      {"32: a NOBITS section beyond all", {false, 52, segments, 0x3200, {{NoBits, 0x9000, 0x8000}}}, 0x3345},
      {"64: offsets beyond 4 GiB", {true, 64, {{0x1'2345'0000, 0x10}}, 0x100, sections}, 0x1'2345'0010},
      {"64: a section table claimed at 2^63 - 1", {true, 64, segments, 0x3200, sections, 0x7FFFFFFFFFFFFFFF}, {}},
      {"32: a section table claimed at 2^32 - 1", {false, 52, segments, 0x3200, sections, 0xFFFFFFFF}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = ElfHeaders(c.elf);
    bool readPastTheFile = false;
    const auto read = [&](uint64_t offset, void* dest, std::size_t count) {
      if (offset > bytes.size() || count > bytes.size() - offset) {
        readPastTheFile = true;
        std::memset(dest, 0, count);
        return;
      }
      std::memcpy(dest, bytes.data() + offset, count);
    };
    const uint64_t imageEnd = FindImageEnd(read, bytes.size());
    EXPECT_EQ(readPastTheFile, !c.imageEnd) << c.name;
    EXPECT_EQ(imageEnd, c.imageEnd.value_or(imageEnd)) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
