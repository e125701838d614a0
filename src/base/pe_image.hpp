// Where the program image of a Windows executable (PE) ends: the DOS header's e_lfanew leads to
// the "PE\0\0" signature, the COFF header and the optional header, and the image ends at the
// furthest byte that the headers, the sections' raw data, the COFF symbol table with its string
// table, or the certificate table reach.
#pragma once

#include <cstdint>
#include <optional>

#include "base/doc_format.hpp"

namespace selfdoc {

// The bytes of the signature "PE\0\0"; the COFF header, its Machine first, follows them.
constexpr uint64_t PeSignatureSize = 4;

// The offset of the "PE\0\0" signature of an "MZ" file of `fileSize` bytes, or nullopt when the
// file's e_lfanew does not point at one inside the file (a DOS executable).
std::optional<uint64_t> FindPeSignature(const ReadExactlyAt& read, uint64_t fileSize);

// The image end of a PE file whose signature is at `signature`, for PE32 and PE32+ optional
// headers. Nothing outside the file is read: headers that run past its end, or a damaged offset
// or size, give an image end beyond `fileSize`, which the caller reports. An optional header of
// unknown kind contributes nothing; its sections still count.
uint64_t PeImageEnd(const ReadExactlyAt& read, uint64_t signature, uint64_t fileSize);

}  // namespace selfdoc
