// Loading the document behind the program image into memory, and the index of its lines.
#pragma once

#include <cstdint>

namespace selfdoc {

class ByteFile;

// Finds the program's own file, reads its document and builds the line index. Returns only with
// the document loaded; otherwise ends the program with a message or a run-time error.
void LoadDocument();

// Reads `count` bytes from the file's position into `dest`, in blocks of 4,096 bytes. A file that
// ends first is the read error 100.
void ReadDocData(ByteFile& file, uint8_t* dest, int32_t count);

// Fills LineTable from DocData and LineCount, and sets LastTopLine for the screen.
void BuildLineIndex();

// "ERROR!  Insufficient memory to initialize data!" and exit code 2.
[[noreturn]] void AbortNoMemory();

}  // namespace selfdoc
