// The last stage: the document written as its lines come. The viewer's program image first, room
// for DocHeader behind it, then the line data; DocHeader is written in its place at the end,
// when LineCount and DataSize are known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pack/stages.hpp"

namespace selfdoc {

// Where a document is written: bytes appended, and bytes written again at an offset.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void WriteAt(uint64_t offset, std::string_view bytes) = 0;
};

class DocumentWriter : public LineSink {
 public:
  DocumentWriter(DocumentOutput& output, std::string_view image, uint8_t bodyAttr, uint8_t barAttr);

  // The next line, which Lines has kept within a document's limits.
  void Line(std::string_view stored) override;
  // Writes DocHeader: the document is complete. A document of no lines gets a single NUL as its
  // data, since a DataSize of 0 cannot be loaded.
  void Finish();

 private:
  void WriteBuffer();

  DocumentOutput& output_;
  uint64_t headerAt_;
  uint8_t bodyAttr_;
  uint8_t barAttr_;
  int lineCount_ = 0;
  int64_t dataSize_ = 0;
  std::string buffer_;  // line data not yet written
};

}  // namespace selfdoc
