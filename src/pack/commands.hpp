// The three things the selfdoc tool does. Each throws PackError with a message for the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/text_pipeline.hpp"

namespace selfdoc {

constexpr uint8_t DefaultBodyAttr = 0x1E;  // yellow on blue
constexpr uint8_t DefaultBarAttr = 0x70;   // black on light grey

// "-" as `input` is standard input, as `output` standard output.
struct PackRequest {
  std::string input;
  std::string output;  // empty: DefaultOutputName, which never replaces a file
  std::string stub;  // the viewer whose program image is copied
  TextOptions text;
  uint8_t bodyAttr = DefaultBodyAttr;
  uint8_t barAttr = DefaultBarAttr;
};

// The document made of `input` (a path, not standard input) where no output is named: the
// input's file name without its extension, in the current folder ("./notes" for
// "docs/notes.txt"), with ".exe" behind the program image of a Windows or DOS viewer (`image`),
// which their systems start only by that name. Throws PackError where the path has no file name.
std::string DefaultOutputName(const std::string& input, std::string_view image);

// Makes `output`: the stub's program image, DocHeader and the lines of `input`; executable.
// Returns what to tell on standard error (ReadText), and for a default output the name it made.
std::vector<std::string> Pack(const PackRequest& request);

// Writes the report on the packed `file` ("-": standard input) to standard output; true when its
// data matches its header.
bool Info(const std::string& file);

// Writes the document of the packed `file` ("-": standard input) as UTF-8 text to `output`
// ("-": standard output).
void Extract(const std::string& file, const std::string& output);

}  // namespace selfdoc
