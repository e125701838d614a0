#include "pack/document_writer.hpp"

#include <algorithm>

namespace selfdoc {
namespace {

// Line data gathered before each write, and the piece that the data is moved up in.
constexpr std::size_t WriteSize = std::size_t{1} << 20;

}  // namespace

DocumentWriter::DocumentWriter(DocumentOutput& output, std::string_view image, uint8_t bodyAttr, uint8_t barAttr)
    : output_(output), headAt_(image.size()) {
  head_.BodyAttr = bodyAttr;
  head_.BarAttr = barAttr;
  output_.Write(image);
  output_.Write(std::string(DocHeaderSize, '\0'));  // room for the head, written by Finish
}

void DocumentWriter::Line(std::string_view stored) {
  buffer_ += stored;
  buffer_.push_back('\0');
  ++head_.LineCount;
  head_.DataSize += static_cast<int32_t>(stored.size() + 1);
  if (!extended_ && NeedsExtendedForm(head_.LineCount, head_.Encoding)) UseExtendedForm();
  if (buffer_.size() >= WriteSize) WriteBuffer();
}

void DocumentWriter::Finish() {
  if (head_.LineCount == 0) {
    buffer_.push_back('\0');
    ++head_.DataSize;
  }
  WriteBuffer();
  output_.WriteAt(headAt_, EncodeDocHead(head_));
}

void DocumentWriter::WriteBuffer() {
  output_.Write(buffer_);
  dataWritten_ += buffer_.size();
  buffer_.clear();
}

// The written data moves up by the extension's size, a piece at a time from its end, so that no
// piece is written over before it is read. The first move appends at the output's end: the bytes
// it lays behind the data are those the data's last bytes become, and the extension's room where
// the data was shorter than the extension.
void DocumentWriter::UseExtendedForm() {
  extended_ = true;
  const uint64_t dataAt = headAt_ + DocHeaderSize;
  const uint64_t by = WrittenExtensionSize;
  uint64_t end = dataAt + dataWritten_;
  const uint64_t grown = std::min<uint64_t>(by, dataWritten_);
  output_.Write(std::string(static_cast<std::size_t>(by - grown), '\0') + output_.ReadAt(end - grown, static_cast<std::size_t>(grown)));
  end -= grown;
  while (end > dataAt) {
    const uint64_t start = std::max<uint64_t>(dataAt, end - std::min<uint64_t>(WriteSize, end - dataAt));
    output_.WriteAt(start + by, output_.ReadAt(start, static_cast<std::size_t>(end - start)));
    end = start;
  }
}

}  // namespace selfdoc
