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
#include "executables.hpp"

namespace selfdoc::testing {
namespace {

TEST(ImageEnd, ElfTheFurthestOfHeadersTablesSegmentsAndStoredSections) {
  struct Case {
    const char* name;
    ElfFile elf;
    std::optional<uint64_t> imageEnd;  // none: the image end asks for a read past the file
  };
  const std::vector<ElfSegment> segments = {{0, 0x800}, {0x1000, 0x2345}};  // reach 0x3345
  const std::vector<ElfSection> sections = {{0, 0, 0}, {ElfProgBits, 0x1000, 0x2000}, {ElfProgBits, 0x3000, 0x123}};  // 0x3123
  const Case cases[] = {
      {"64: a segment", {true, 64, segments, 0x3000, {{0, 0, 0}, {ElfProgBits, 0x1000, 0x100}}}, 0x3345},
      {"32: a segment", {false, 52, segments, 0x3000, {{0, 0, 0}, {ElfProgBits, 0x1000, 0x100}}}, 0x3345},
      {"64: a section", {true, 64, {{0, 0x800}}, 0x800, sections}, 0x3123},
      {"32: a section", {false, 52, {{0, 0x800}}, 0x800, sections}, 0x3123},
      {"64: the section header table", {true, 64, segments, 0x4000, sections}, 0x4000 + 3 * 64},
      {"32: the section header table", {false, 52, segments, 0x4000, sections}, 0x4000 + 3 * 40},
      {"64: the program header table", {true, 0x5000, segments, 0x800, sections}, 0x5000 + 2 * 56},
      {"32: the program header table", {false, 0x5000, segments, 0x800, sections}, 0x5000 + 2 * 32},
      {"64: the file header alone", {true, 0, {}, 0, {}}, 64},
      {"32: the file header alone", {false, 0, {}, 0, {}}, 52},
      {"64: a NOBITS section beyond all", {true, 64, segments, 0x3200, {{ElfNoBits, 0x9000, 0x8000}}}, 0x3345},
      {"32: a NOBITS section beyond all", {false, 52, segments, 0x3200, {{ElfNoBits, 0x9000, 0x8000}}}, 0x3345},
      {"64: offsets beyond 4 GiB", {true, 64, {{0x1'2345'0000, 0x10}}, 0x100, sections}, 0x1'2345'0010},
      {"64: a section table claimed at 2^63 - 1", {true, 64, segments, 0x3200, sections, 0x7FFFFFFFFFFFFFFF}, {}},
      {"32: a section table claimed at 2^32 - 1", {false, 52, segments, 0x3200, sections, 0xFFFFFFFF}, {}},
  };
  for (const Case& c : cases) {
    const std::string bytes = ElfBytes(c.elf);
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
}  // namespace selfdoc::testing
