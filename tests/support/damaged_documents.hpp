// One table of documents in the extended form, sound and damaged, each with what the viewer and
// `selfdoc info` make of it: the header's count, the records' lengths, records the viewer does
// not know, the true count against the data, and files cut short.
#pragma once

#include <string>
#include <vector>

#include "viewer_harness.hpp"

namespace selfdoc::testing {

struct DamagedDocument {
  const char* name;
  DocumentFile document;  // lines "one", "two", "three" behind a DOS-style image that ends at 64
  int viewerExit;         // 0, 2 (cannot be loaded) or 100 (damaged)
  std::vector<std::string> rows;  // where it loads: the first page's rows from the top
  std::string infoMismatch;       // what info names, with the offset in the file; "" for none
  std::size_t fileSize = 0;       // the file cut to this many bytes; 0: whole
};

std::vector<DamagedDocument> DamagedDocuments();

// The file's bytes.
std::string DamagedDocumentBytes(const DamagedDocument& damaged);

}  // namespace selfdoc::testing
