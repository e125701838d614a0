// Document programs made for the end-to-end tests, and a scratch folder to keep them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace selfdoc::testing {

// Writes an executable document program at `path`: the viewer's own bytes, then DocHeader and the
// lines, each ended by its NUL. Any byte may stand in a line, control bytes included.
void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines,
                          uint8_t bodyAttr = 0x1E, uint8_t barAttr = 0x70);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace selfdoc::testing
