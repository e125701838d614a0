// How the Markdown layout gets stored characters: a function that turns UTF-8 text into code
// page 437, one byte per stored character, so that text is measured as it will be stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/input_position.hpp"

namespace selfdoc {

// The characters of UTF-8 text: its bytes that begin one.
int CharacterCount(std::string_view utf8);

// The position right after `passed`, UTF-8 text that begins at `where`.
InputPosition Advanced(InputPosition where, std::string_view passed);

// Converts UTF-8 text that begins at a position of the input to its stored characters.
using GlyphConversion = std::function<std::string(std::string_view utf8, InputPosition where)>;

}  // namespace selfdoc
