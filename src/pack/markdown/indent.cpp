#include "pack/markdown/indent.hpp"

#include <algorithm>
#include <string>

namespace selfdoc {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

int IndentRoom(int width, int pageWidth) { return std::max(width - std::max(1, pageWidth / 2), 0); }

PageLines Prefixed(PageLines lines, std::string_view first, std::string_view rest) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view prefix = i == 0 ? first : rest;
    std::string& line = lines[i];
    // An empty line in a quote gets ">" rather than "> ".
    line.insert(0, line.empty() ? WithoutTrailingBlanks(prefix) : prefix);
  }
  return lines;
}

}  // namespace selfdoc
