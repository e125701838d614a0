// Turning a text file into document lines: decoding, line ends, tabs, and the limits that a
// document line keeps. Every refusal names its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

enum class InputEncoding { Utf8, Cp437 };

struct TextOptions {
  InputEncoding encoding = InputEncoding::Utf8;
  unsigned tabWidth = 8;  // tabs go to the next multiple of this column; 0 keeps the byte 0x09
  bool replace = false;   // store "?" for a character that cannot be stored instead of refusing
};

// A document's lines as code page 437 bytes, without their NULs.
using DocLines = std::vector<std::string>;

// The lines of `text`. Lines end at LF, a CR right before the LF is dropped, and a last line
// without a line end still counts; UTF-8 input loses a leading byte order mark. Throws PackError
// "NAME:LINE:COLUMN: what is wrong" for what a document cannot hold, columns counting
// characters from 1.
DocLines ConvertText(std::string_view text, const TextOptions& options, std::string_view name);

}  // namespace selfdoc
