// Where the program image of an executable ends, by the ELF, PE or executable-header rule, and
// the image itself: what a packed file is taken apart at, and the part of a stub a document is
// packed behind.
#pragma once

#include <cstdint>
#include <string>

#include "base/doc_format.hpp"
#include "base/limits.hpp"
#include "pack/files.hpp"

namespace selfdoc {

// How far a program image read as a stream (a pipe, standard input) may reach: far beyond the
// size of any viewer.
constexpr uint64_t LargestStreamedImage = uint64_t{64} << 20;
// How much of a packed file read as a stream is kept: its program image and its head (DocHeader
// and the extension). The line data goes by a piece at a time.
constexpr uint64_t LargestStreamedHeaders = LargestStreamedImage + DocHeaderSize + limits::MaxExtensionSize;

// Where the program image of `file` ends, by the ELF rule or the executable-header rule. Throws
// PackError naming the file when that end cannot be found (the file starts with neither the ELF
// signature nor "MZ", or its headers put the end inside them) or lies beyond the file: a file
// cut short is told so, with where it ends.
uint64_t ProgramImageEnd(InputFile& file);

// The executable's bytes up to the end of its program image; a document it already carries is
// left behind. Throws PackError as ProgramImageEnd does.
std::string ReadProgramImage(InputFile& executable);

}  // namespace selfdoc
