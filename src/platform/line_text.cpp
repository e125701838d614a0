/*
 * Measures the line up to its NUL and passes it on in one Write, with length 0 for an empty line.
 */
#include "platform/line_text.hpp"

#include <cstring>

namespace selfdoc {

void WriteLineText(TextOutput& output, const uint8_t* line) {
  output.Write({line, std::strlen(reinterpret_cast<const char*>(line))});
}

}  // namespace selfdoc
