#include "program_file.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pack/packed_file.hpp"

namespace selfdoc::testing {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines,
                          uint8_t bodyAttr, uint8_t barAttr) {
  std::ofstream file(path, std::ios::binary);
  file << ReadWholeFile(SELFDOC_VIEW_BIN) << EncodeDocument(lines, bodyAttr, barAttr);
  file.close();
  chmod(path.c_str(), 0755);
}

}  // namespace selfdoc::testing
