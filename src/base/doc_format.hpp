// The document appended behind the viewer's program image: where the image ends, and the 8-byte
// DocHeader that follows it. Read by the loader, written by the packer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace selfdoc {

constexpr std::size_t DocHeaderSize = 8;

struct DocHeader {
  uint8_t BodyAttr = 0;
  uint8_t BarAttr = 0;
  uint16_t LineCount = 0;
  int32_t DataSize = 0;
};

DocHeader DecodeDocHeader(const std::array<uint8_t, DocHeaderSize>& bytes);
std::array<uint8_t, DocHeaderSize> EncodeDocHeader(const DocHeader& header);

// The image end of a DOS executable from its header fields BytesInLastPage (offset 2) and
// PageCount (offset 4), in 32-bit arithmetic.
uint32_t DosImageEnd(uint16_t BytesInLastPage, uint16_t PageCount);

// The unsigned little-endian number of `width` bytes (at most 8) at `bytes`.
uint64_t LittleEndian(const uint8_t* bytes, int width);

// Reads exactly `count` bytes at `offset` into `dest`; raises its caller's error when the file
// is shorter.
using ReadExactlyAt = std::function<void(uint64_t offset, void* dest, std::size_t count)>;

// True when the first four bytes of a file are the ELF magic.
bool IsElfMagic(const uint8_t* first4);

// The end of an ELF file's image: the furthest byte that its header, program headers, section
// header table, segments or sections stored in the file (all but SHT_NOBITS) reach. Everything
// after it is free for an appended document.
uint64_t ElfImageEnd(const ReadExactlyAt& read);

// The image end of a file of `fileSize` bytes: the ELF rule for an ELF file, the PE rule for an
// "MZ" file with a PE header (base/pe_image.hpp), the DOS header rule for every other.
uint64_t FindImageEnd(const ReadExactlyAt& read, uint64_t fileSize);

}  // namespace selfdoc
