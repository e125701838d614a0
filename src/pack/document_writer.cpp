#include "pack/document_writer.hpp"

#include "base/doc_format.hpp"

namespace selfdoc {
namespace {

// Line data gathered before each write.
constexpr std::size_t WriteSize = std::size_t{1} << 20;

}  // namespace

DocumentWriter::DocumentWriter(DocumentOutput& output, std::string_view image, uint8_t bodyAttr, uint8_t barAttr)
    : output_(output), headerAt_(image.size()), bodyAttr_(bodyAttr), barAttr_(barAttr) {
  output_.Write(image);
  output_.Write(std::string(DocHeaderSize, '\0'));  // room for DocHeader, written by Finish
}

void DocumentWriter::Line(std::string_view stored) {
  buffer_ += stored;
  buffer_.push_back('\0');
  ++lineCount_;
  dataSize_ += static_cast<int64_t>(stored.size()) + 1;
  if (buffer_.size() >= WriteSize) WriteBuffer();
}

void DocumentWriter::Finish() {
  if (lineCount_ == 0) {
    buffer_.push_back('\0');
    ++dataSize_;
  }
  WriteBuffer();
  DocHeader header;
  header.BodyAttr = bodyAttr_;
  header.BarAttr = barAttr_;
  header.LineCount = static_cast<uint16_t>(lineCount_);
  header.DataSize = static_cast<int32_t>(dataSize_);
  const auto encoded = EncodeDocHeader(header);
  output_.WriteAt(headerAt_, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
}

void DocumentWriter::WriteBuffer() {
  output_.Write(buffer_);
  buffer_.clear();
}

}  // namespace selfdoc
