// Loading the document behind the program image into memory. Prints nothing and knows no screen: the caller reports what went wrong.
#pragma once

#include <cstdint>
#include <optional>

#include "document/document.hpp"
#include "base/byte_io.hpp"

namespace selfdoc {

// Reads the document behind the program image of the open `file`, or maps it where the file can
// be seen in place; its line index holds line 1 and grows as its lines are asked for. No document
// when its blocks cannot be had, or its head asks for what the viewer cannot do (no data, more
// lines than its form holds, an extension record or encoding it does not know): the memory
// failure. A failed or short read, and a damaged head, end the run with the run-time error.
std::optional<Document> LoadDocument(ByteSource& file, const AllocateBlock& allocate);

// Reads `count` bytes from the file's position into `dest`, in blocks of 4,096 bytes. A file that
// ends first is the read error 100.
void ReadDocData(ByteSource& file, uint8_t* dest, int32_t count);

}  // namespace selfdoc
