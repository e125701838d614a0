#include "pack/document_writer.hpp"

#include <algorithm>
#include <vector>

#include "base/limits.hpp"
#include "base/strings.hpp"
#include "pack/pack_error.hpp"
#include "pack/stored_text.hpp"

namespace selfdoc {
namespace {

// Line data gathered before each write, and the piece that the data is moved up in.
constexpr std::size_t WriteSize = std::size_t{1} << 20;

// Throws where a line of UTF-8 data grows past the longest a document holds: `line` counts the
// lines from the start of the data and `length` the bytes of the current one, across pieces.
void CheckLineLengths(std::string_view data, int& line, std::size_t& length) {
  for (const char byte : data) {
    if (byte == '\0') {
      ++line;
      length = 0;
    } else if (++length > static_cast<std::size_t>(limits::MaxLineLength)) {
      throw PackError("stored line " + GroupedNumber(line) + " would be longer than " +
                      GroupedNumber(limits::MaxLineLength) + " bytes, the most a line holds");
    }
  }
}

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

void DocumentWriter::UseExtendedForm() {
  RewriteData(WrittenExtensionSize, [](std::string_view piece) { return std::string(piece); }, [](std::string_view) {});
  extended_ = true;
}

uint64_t DocumentWriter::UseUtf8() {
  if (head_.Encoding == TextEncoding::Utf8) return static_cast<uint64_t>(head_.DataSize);
  head_.Encoding = TextEncoding::Utf8;
  int line = 1;
  std::size_t length = 0;
  const auto check = [&](std::string_view recoded) { CheckLineLengths(recoded, line, length); };
  RewriteData(extended_ ? 0 : WrittenExtensionSize, Cp437AsUtf8, check);
  extended_ = true;
  buffer_ = Cp437AsUtf8(buffer_);
  check(buffer_);
  const uint64_t dataSize = dataWritten_ + buffer_.size();
  if (dataSize > static_cast<uint64_t>(limits::MaxDataSize)) {
    throw PackError("the stored lines would take more than " + GroupedNumber(limits::MaxDataSize) +
                    " bytes, the most a document holds");
  }
  head_.DataSize = static_cast<int32_t>(dataSize);
  return dataSize;
}

// The pieces are read from the start to learn where each lands, then rewritten from the end, so
// that none is written over before it is read: each lands at or after where it was.
void DocumentWriter::RewriteData(uint64_t by, Recoding recode, const std::function<void(std::string_view)>& check) {
  const uint64_t dataAt = headAt_ + DocHeaderSize + (extended_ ? WrittenExtensionSize : 0);
  std::vector<uint64_t> sizes;
  for (uint64_t read = 0; read < dataWritten_; read += WriteSize) {
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(WriteSize, dataWritten_ - read));
    const std::string recoded = recode(output_.ReadAt(dataAt + read, count));
    check(recoded);
    sizes.push_back(recoded.size());
  }
  uint64_t end = dataAt + by;
  for (const uint64_t size : sizes) end += size;
  const uint64_t written = end - dataAt - by;
  if (sizes.empty()) output_.Write(std::string(static_cast<std::size_t>(by), '\0'));  // the room alone
  for (std::size_t piece = sizes.size(); piece-- > 0;) {
    const uint64_t from = static_cast<uint64_t>(piece) * WriteSize;
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(WriteSize, dataWritten_ - from));
    end -= sizes[piece];
    output_.WriteAt(end, recode(output_.ReadAt(dataAt + from, count)));
  }
  dataWritten_ = written;
}

}  // namespace selfdoc
