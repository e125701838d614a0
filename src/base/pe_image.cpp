#include "base/pe_image.hpp"

#include <algorithm>
#include <cstring>

namespace selfdoc {
namespace {

constexpr uint64_t LfanewOffset = 0x3C;    // e_lfanew in the DOS header
constexpr uint64_t CoffHeaderSize = 20;    // behind the 4-byte signature
constexpr uint64_t SectionHeaderSize = 40;
constexpr uint64_t SymbolSize = 18;
constexpr uint64_t StringTableSizeField = 4;  // the string table's size counts these bytes too

// COFF header fields, from the start of the COFF header.
constexpr int CoffNumberOfSections = 2;
constexpr int CoffPointerToSymbolTable = 8;
constexpr int CoffNumberOfSymbols = 12;
constexpr int CoffSizeOfOptionalHeader = 16;

// Section header fields.
constexpr int SectionSizeOfRawData = 16;
constexpr int SectionPointerToRawData = 20;

// Optional header fields of the two kinds, from the start of the optional header.
struct OptionalLayout {
  uint16_t magic;
  int numberOfRvaAndSizes;
  int dataDirectories;
};
constexpr OptionalLayout Pe32{0x10B, 92, 96};
constexpr OptionalLayout Pe32Plus{0x20B, 108, 112};
constexpr int OptionalSizeOfHeaders = 60;
constexpr int DataDirectorySize = 8;
constexpr int CertificateDirectory = 4;  // its "address" is a file offset
// The optional header bytes read: up to the certificate entry of the longer kind.
constexpr int OptionalBytesNeeded = Pe32Plus.dataDirectories + (CertificateDirectory + 1) * DataDirectorySize;

uint64_t Field(const uint8_t* base, int offset, int width) { return LittleEndian(base + offset, width); }

// The furthest of SizeOfHeaders and the certificate table, from the optional header's first
// bytes; a field that the header is too short to hold is 0 there, as if absent.
uint64_t OptionalHeaderEnd(const uint8_t (&header)[OptionalBytesNeeded]) {
  const uint64_t magic = Field(header, 0, 2);
  const OptionalLayout* layout = magic == Pe32.magic ? &Pe32 : magic == Pe32Plus.magic ? &Pe32Plus : nullptr;
  if (layout == nullptr) return 0;
  const uint64_t sizeOfHeaders = Field(header, OptionalSizeOfHeaders, 4);
  if (Field(header, layout->numberOfRvaAndSizes, 4) <= CertificateDirectory) return sizeOfHeaders;
  const int certificate = layout->dataDirectories + CertificateDirectory * DataDirectorySize;
  const uint64_t size = Field(header, certificate + 4, 4);
  if (size == 0) return sizeOfHeaders;
  return std::max(sizeOfHeaders, Field(header, certificate, 4) + size);
}

}  // namespace

std::optional<uint64_t> FindPeSignature(const ReadExactlyAt& read, uint64_t fileSize) {
  if (fileSize < LfanewOffset + 4) return std::nullopt;
  uint8_t lfanew[4];
  read(LfanewOffset, lfanew, sizeof lfanew);
  const uint64_t signature = LittleEndian(lfanew, 4);
  if (signature + PeSignatureSize > fileSize) return std::nullopt;
  uint8_t magic[PeSignatureSize];
  read(signature, magic, sizeof magic);
  if (std::memcmp(magic, "PE\0\0", PeSignatureSize) != 0) return std::nullopt;
  return signature;
}

uint64_t PeImageEnd(const ReadExactlyAt& read, uint64_t signature, uint64_t fileSize) {
  const uint64_t coffStart = signature + PeSignatureSize;
  const uint64_t optionalStart = coffStart + CoffHeaderSize;
  if (optionalStart > fileSize) return optionalStart;
  uint8_t coff[CoffHeaderSize];
  read(coffStart, coff, sizeof coff);
  const uint64_t optionalSize = Field(coff, CoffSizeOfOptionalHeader, 2);
  const uint64_t sectionCount = Field(coff, CoffNumberOfSections, 2);
  const uint64_t sectionTable = optionalStart + optionalSize;
  const uint64_t headersEnd = sectionTable + sectionCount * SectionHeaderSize;
  if (headersEnd > fileSize) return headersEnd;

  uint8_t optional[OptionalBytesNeeded] = {};
  read(optionalStart, optional, static_cast<std::size_t>(std::min<uint64_t>(optionalSize, sizeof optional)));
  uint64_t end = std::max(headersEnd, OptionalHeaderEnd(optional));

  for (uint64_t i = 0; i < sectionCount; ++i) {
    uint8_t section[SectionHeaderSize];
    read(sectionTable + i * SectionHeaderSize, section, sizeof section);
    const uint64_t rawSize = Field(section, SectionSizeOfRawData, 4);
    if (rawSize > 0) end = std::max(end, Field(section, SectionPointerToRawData, 4) + rawSize);
  }

  const uint64_t symbolTable = Field(coff, CoffPointerToSymbolTable, 4);
  if (symbolTable == 0) return end;
  const uint64_t stringTable = symbolTable + Field(coff, CoffNumberOfSymbols, 4) * SymbolSize;
  end = std::max(end, stringTable + StringTableSizeField);
  if (stringTable + StringTableSizeField > fileSize) return end;
  uint8_t stringTableSize[StringTableSizeField];
  read(stringTable, stringTableSize, sizeof stringTableSize);
  return std::max(end, stringTable + LittleEndian(stringTableSize, 4));
}

}  // namespace selfdoc
