// The last stage: the document written as its lines come. The viewer's program image first, room
// for the old form's DocHeader behind it, then the line data; the head is written in its place at
// the end, when LineCount and DataSize are known. When the text first needs the extended form,
// the data written so far is moved up once, to make room for the extension.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/doc_format.hpp"
#include "pack/stages.hpp"

namespace selfdoc {

// Where a document is written: bytes appended at its end, bytes written again at an offset, and
// bytes read back.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void WriteAt(uint64_t offset, std::string_view bytes) = 0;
  // Up to `count` bytes from `offset`: fewer only where the output ends.
  virtual std::string ReadAt(uint64_t offset, std::size_t count) = 0;
};

class DocumentWriter : public DocumentSink {
 public:
  DocumentWriter(DocumentOutput& output, std::string_view image, uint8_t bodyAttr, uint8_t barAttr);

  // The next line, which Lines has kept within a document's limits.
  void Line(std::string_view stored) override;
  // Writes the head: the document is complete. A document of no lines gets a single NUL as its
  // data, since a DataSize of 0 cannot be loaded.
  void Finish();
  // The lines from here on are UTF-8: the data so far, code page 437, becomes UTF-8 too (each
  // glyph its character, a tab kept as it is), in the extended form.
  uint64_t UseUtf8() override;

 private:
  void WriteBuffer();
  // The room for the head grows to the extended form's: the data written so far moves up.
  void UseExtendedForm();
  // The data written so far, from where it begins now (behind the room for the head, old or
  // extended), moved up by `by` bytes and each piece passed through `recode`, each piece as
  // recoded shown to `check` first, in order.
  using Recoding = std::string (*)(std::string_view);
  void RewriteData(uint64_t by, Recoding recode, const std::function<void(std::string_view)>& check);

  DocumentOutput& output_;
  uint64_t headAt_;
  DocHead head_;               // LineCount and DataSize so far
  bool extended_ = false;      // the room left for the head is the extended form's
  uint64_t dataWritten_ = 0;   // bytes of line data in the output
  std::string buffer_;         // line data not yet written
};

}  // namespace selfdoc
