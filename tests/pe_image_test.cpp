// The image end of Windows executables (PE32 and PE32+), from crafted headers: each part that can
// reach furthest, the files that keep the DOS rule, and damaged offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/doc_format.hpp"
#include "pack/pack_error.hpp"
#include "pack/image_end.hpp"
#include "pack/inspect.hpp"
#include "base/pe_image.hpp"
#include "executables.hpp"
#include "program_file.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

struct Section {
  uint32_t pointer, size;  // PointerToRawData, SizeOfRawData
};

// The fields of a crafted PE file; every other byte of it is zero. Its DOS header's page fields
// give 0x490, the answer of the DOS rule.
struct PeFile {
  bool plus = true;        // a PE32+ optional header, else PE32
  bool signature = true;   // "PE\0\0" and the headers behind it at e_lfanew
  uint32_t lfanew = 0x80;
  uint16_t magic = 0;         // 0: the kind's own
  uint16_t optionalSize = 0;  // 0: the kind's full size with 16 data directories
  uint32_t sizeOfHeaders = 0x400;
  std::vector<Section> sections = {{0x400, 0x200}};
  std::optional<uint16_t> numberOfSections;  // default: sections.size()
  uint32_t symbolTable = 0, symbolCount = 0, stringTableSize = 4;
  uint32_t rvaCount = 16;
  uint32_t certificate = 0, certificateSize = 0;
  uint32_t fileSize = 0x1000;
};

constexpr uint64_t DosRuleEnd = 0x490;

// Writes a field; one that falls outside the file is left out, as in a truncated file.
void Put(std::string& bytes, uint64_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    const uint64_t at = offset + static_cast<uint64_t>(i);
    if (at < bytes.size()) bytes[at] = static_cast<char>(value >> (8 * i));
  }
}

std::string Bytes(const PeFile& pe) {
  std::string bytes(pe.fileSize, '\0');
  const std::string dosHeader = DosHeader(DosRuleEnd);
  bytes.replace(0, dosHeader.size(), dosHeader);
  Put(bytes, 0x3C, pe.lfanew, 4);
  if (!pe.signature) return bytes;
  Put(bytes, pe.lfanew, 'P' | 'E' << 8, 4);

  const uint64_t coff = pe.lfanew + 4ull;
  const uint16_t optionalSize = pe.optionalSize ? pe.optionalSize : pe.plus ? 240 : 224;
  Put(bytes, coff, 0x8664, 2);
  Put(bytes, coff + 2, pe.numberOfSections.value_or(static_cast<uint16_t>(pe.sections.size())), 2);
  Put(bytes, coff + 8, pe.symbolTable, 4);
  Put(bytes, coff + 12, pe.symbolCount, 4);
  Put(bytes, coff + 16, optionalSize, 2);

  const uint64_t optional = coff + 20;
  auto putOptional = [&](int offset, uint64_t value, int width) {
    if (offset + width <= optionalSize) Put(bytes, optional + static_cast<uint64_t>(offset), value, width);
  };
  putOptional(0, pe.magic ? pe.magic : pe.plus ? 0x20B : 0x10B, 2);
  putOptional(60, pe.sizeOfHeaders, 4);
  const int directories = pe.plus ? 112 : 96;
  putOptional(directories - 4, pe.rvaCount, 4);
  putOptional(directories + 32, pe.certificate, 4);
  putOptional(directories + 36, pe.certificateSize, 4);

  for (std::size_t i = 0; i < pe.sections.size(); ++i) {
    const uint64_t header = optional + optionalSize + 40 * i;
    Put(bytes, header + 16, pe.sections[i].size, 4);
    Put(bytes, header + 20, pe.sections[i].pointer, 4);
  }
  if (pe.symbolTable != 0) Put(bytes, pe.symbolTable + 18ull * pe.symbolCount, pe.stringTableSize, 4);
  return bytes;
}

// The image end of `bytes`; a read outside them fails the test.
uint64_t ImageEnd(const std::string& bytes) {
  const ReadExactlyAt read = [&](uint64_t offset, void* dest, std::size_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) throw std::out_of_range("read outside the file");
    std::memcpy(dest, bytes.data() + offset, count);
  };
  return FindImageEnd(read, bytes.size());
}

struct Case {
  const char* name;
  PeFile file;
  uint64_t imageEnd;
};

void ExpectImageEnds(const std::vector<Case>& cases) {
  for (const bool plus : {true, false}) {
    for (Case c : cases) {
      c.file.plus = plus;
      EXPECT_EQ(ImageEnd(Bytes(c.file)), c.imageEnd) << c.name << (plus ? " (PE32+)" : " (PE32)");
    }
  }
}

TEST(PeImageEnd, IsTheFurthestOfHeadersSectionsSymbolsAndCertificate) {
  const uint64_t sectionTableEnd = 0x80 + 24;  // plus the optional header and the sections
  ExpectImageEnds({
      {"one section", {}, 0x600},
      {"SizeOfHeaders", {.sizeOfHeaders = 0x800}, 0x800},
      {"a middle section",
       {.sections = {{0x400, 0x200}, {0xA00, 0x300}, {0x600, 0x100}}},
       0xD00},
      {"a section without raw data points anywhere", {.sections = {{0x400, 0x200}, {0xFFFFFF00, 0}}}, 0x600},
      {"the string table behind the symbols",
       {.symbolTable = 0x800, .symbolCount = 10, .stringTableSize = 0x40},
       0x800 + 180 + 0x40},
      {"a string table size below its own 4 bytes",
       {.symbolTable = 0x800, .symbolCount = 10, .stringTableSize = 0},
       0x800 + 180 + 4},
      {"the certificate table", {.certificate = 0xC00, .certificateSize = 0x280}, 0xE80},
      {"a certificate entry beyond NumberOfRvaAndSizes",
       {.rvaCount = 4, .certificate = 0xC00, .certificateSize = 0x280},
       0x600},
      {"an empty certificate entry", {.certificate = 0xC00}, 0x600},
      {"no sections and SizeOfHeaders 0: the section table's end",
       {.optionalSize = 240, .sizeOfHeaders = 0, .sections = {}},
       sectionTableEnd + 240},
      {"an optional header of unknown kind: its fields do not count",
       {.magic = 0x107, .sizeOfHeaders = 0x800, .certificate = 0xC00, .certificateSize = 0x280},
       0x600},
  });
}

TEST(PeImageEnd, ShortOptionalHeaderStillGivesSizeOfHeaders) {
  // 64 bytes: up to SizeOfHeaders and its checksum, no data directories.
  EXPECT_EQ(ImageEnd(Bytes({.optionalSize = 64, .sizeOfHeaders = 0x800})), 0x800u);
}

TEST(PeImageEnd, MzFilesWithoutAPeHeaderKeepTheDosRule) {
  ExpectImageEnds({
      {"no signature at e_lfanew", {.signature = false}, DosRuleEnd},
      {"e_lfanew 0, at the MZ", {.signature = false, .lfanew = 0}, DosRuleEnd},
      {"e_lfanew beyond the file", {.lfanew = 0xFFFFFFF0}, DosRuleEnd},
      {"the signature's last byte beyond the file", {.lfanew = 0xFFD}, DosRuleEnd},
      {"too short to hold e_lfanew", {.fileSize = 0x3F}, DosRuleEnd},
  });
}

TEST(PeImageEnd, DamagedOffsetsPutTheEndBeyondTheFileWithoutReadingThere) {
  const uint64_t optionalPlus = 0x80 + 24;
  ExpectImageEnds({
      {"the COFF header cut off", {.lfanew = 0xFF0}, 0xFF0 + 24},
      {"65,535 sections", {.optionalSize = 240, .numberOfSections = 0xFFFF}, optionalPlus + 240 + 0xFFFFull * 40},
      {"SizeOfOptionalHeader 65,535", {.optionalSize = 0xFFFF}, optionalPlus + 0xFFFF + 40},
      {"a section's raw data beyond 4 GiB", {.sections = {{0xFFFFFF00, 0x200}}}, 0x100000100ull},
      {"the string table's size beyond the file",
       {.symbolTable = 0xFFFFFFFF, .symbolCount = 0xFFFFFFFF},
       0xFFFFFFFFull + 0xFFFFFFFFull * 18 + 4},
      {"the certificate table beyond the file",
       {.certificate = 0xFFFFF000, .certificateSize = 0x10000},
       0x10000F000ull},
  });
}

// The bytes as a file for the packer's readers.
InputFile FileOf(const std::string& bytes) { return InputFile(WriteTempFile(bytes), LargestStreamedHeaders); }

// A document packed behind a crafted PE stub: the packer keeps the stub's image, the loader and
// `info` find the document right behind it.
TEST(PeImageEnd, PackedDocumentSitsRightBehindThePeImage) {
  const std::string stub = Bytes({.certificate = 0xC00, .certificateSize = 0x400});
  InputFile stubWithDocument = FileOf(stub + "old document");
  const std::string packed = ReadProgramImage(stubWithDocument) + EncodeDocument({"Hi", "there"}, 0x1E, 0x70);
  ASSERT_EQ(packed.substr(0, stub.size()), stub);
  InputFile packedFile = FileOf(packed);
  EXPECT_EQ(InspectPackedFile(packedFile).imageEnd, stub.size());

  const ViewerRun run = RunHeadless(WriteTempFile(packed), {keys::Esc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), "Hi");
}

TEST(PeImageEnd, DamagedStubIsRefusedByThePackerAndTheLoader) {
  const std::string stub = Bytes({.sections = {{0x400, 0x200}, {0xF00, 0x8000}}});
  InputFile stubFile = FileOf(stub);
  EXPECT_THROW(ReadProgramImage(stubFile), PackError);
  const ViewerRun run = RunHeadless(WriteTempFile(stub + EncodeDocument({"Hi"}, 0x1E, 0x70)), {keys::Esc});
  EXPECT_EQ(run.exitCode, 100);
}

}  // namespace
}  // namespace selfdoc::testing
