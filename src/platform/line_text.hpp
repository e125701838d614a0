// Writing a document line to a text output.
#pragma once

#include <cstdint>

#include "platform/text_output.hpp"

namespace selfdoc {

// Writes the bytes of the NUL-terminated line, without the NUL.
void WriteLineText(TextOutput& output, const uint8_t* line);

}  // namespace selfdoc
