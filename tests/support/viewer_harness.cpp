#include "viewer_harness.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "document/load_document.hpp"
#include "executables.hpp"
#include "posix/large_block.hpp"
#include "base/doc_format.hpp"
#include "base/find_text.hpp"
#include "base/fold.hpp"
#include "base/limits.hpp"

namespace selfdoc::testing {

std::string DocumentBytes(const DocumentFile& document) {
  std::string data = document.data.value_or("");
  if (!document.data) {
    for (const auto& line : document.lines) data += line + '\0';
  }
  DocHeader header;
  header.BodyAttr = document.bodyAttr;
  header.BarAttr = document.barAttr;
  header.LineCount = document.lineCount.value_or(document.extension ? ExtendedFormMark
                                                                     : static_cast<uint16_t>(document.lines.size()));
  header.DataSize = document.dataSize.value_or(static_cast<int32_t>(data.size()));

  std::string bytes(document.imageEnd, '\0');
  const std::string dosHeader = DosHeader(document.imageEnd);
  bytes.replace(0, dosHeader.size(), dosHeader);
  const auto headerBytes = EncodeDocHeader(header);
  bytes.append(headerBytes.begin(), headerBytes.end());
  return bytes + document.extension.value_or("") + data + document.trailer;
}

std::string LittleEndianBytes(uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

std::string ExtensionBytes(const std::vector<ExtensionRecord>& records, std::optional<uint32_t> size) {
  std::string body;
  for (const ExtensionRecord& record : records) {
    body += LittleEndianBytes(record.tag, 2) + LittleEndianBytes(record.flags, 2) +
            LittleEndianBytes(record.length.value_or(static_cast<uint32_t>(record.value.size())), 4) + record.value;
  }
  return LittleEndianBytes(size.value_or(static_cast<uint32_t>(body.size() + ExtensionSizeField)), 4) + body;
}

std::string ExtensionOf(uint32_t lineCount, TextEncoding encoding) {
  return ExtensionBytes({{record::LineCount, MustUnderstand, LittleEndianBytes(lineCount, 4)},
                         {record::TextEncoding, MustUnderstand, LittleEndianBytes(static_cast<uint32_t>(encoding), 4)}});
}

DocumentFile Utf8Document(std::vector<std::string> lines) {
  const auto count = static_cast<uint32_t>(lines.size());
  return DocumentFile{.lines = std::move(lines), .extension = ExtensionOf(count, TextEncoding::Utf8)};
}

const ScratchDir& TestScratchDir() {
  static const ScratchDir dir;
  return dir;
}

std::string WriteTempFile(const std::string& bytes, const std::string& name) {
  static int counter = 0;
  // With a folder for each file, files of the same name do not overwrite one another.
  const std::string folder = TestScratchDir().File(std::to_string(++counter));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

ViewerRun RunHeadless(const std::string& programPath, std::vector<ScriptedInput> script, const RunOptions& options) {
  ViewerRun run;
  run.backend = std::make_unique<HeadlessPorts>();
  run.backend->programPath = programPath;
  run.backend->programStartName = options.programStartName;
  if (!options.standardOutput.empty()) run.backend->AppendStandardOutputTo(options.standardOutput);
  run.backend->keys.assign(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end()));
  run.session = std::make_unique<Session>(run.backend->AsPorts(),
                                          ScreenModel(options.rows, options.cols, options.monochrome));
  Session& session = *run.session;
  run.backend->onKeyRequest = [&run, &session] {
    const View& view = session.view;
    const Search& search = session.search;
    run.states.push_back({view.TopLine, view.FirstCol, search.FoundLine, search.FoundCol, search.SearchText});
  };
  run.exitCode = RunToEnd(session, options.commandTail);
  run.backend->onKeyRequest = nullptr;
  return run;
}

ViewerRun RunDocument(const DocumentFile& document, std::vector<KeyWord> keys, const RunOptions& options) {
  return RunScript(document, std::vector<ScriptedInput>(keys.begin(), keys.end()), options);
}

ViewerRun RunScript(const DocumentFile& document, std::vector<ScriptedInput> script, const RunOptions& options) {
  return RunHeadless(WriteTempFile(DocumentBytes(document)), std::move(script), options);
}

std::vector<KeyWord> Then(std::vector<KeyWord> keys, const std::vector<KeyWord>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

Document DocumentOf(std::span<const uint8_t> data, int lineCount) {
  MemoryBlock block = AllocateLargeBlock(data.size() + 1);
  std::copy(data.begin(), data.end(), block.get());
  block[data.size()] = 0;
  DocHead head;
  head.LineCount = static_cast<uint32_t>(lineCount);
  head.DataSize = static_cast<int32_t>(data.size());
  return Document(head, std::move(block));
}

std::size_t ReferenceFind(std::span<const uint8_t> text, std::size_t start, std::string_view pattern) {
  if (pattern.empty()) return NotFound;
  // Written as a sum because text.size() - pattern.size() would wrap round for a pattern longer
  // than the text.
  for (std::size_t place = start; place + pattern.size() <= text.size(); ++place) {
    std::size_t i = 0;
    while (i < pattern.size() && text[place + i] != 0 && FoldByte(text[place + i]) == static_cast<uint8_t>(pattern[i])) ++i;
    if (i == pattern.size()) return place;
  }
  return NotFound;
}

std::vector<std::size_t> ReferenceLineStarts(std::span<const uint8_t> data, int lineCount) {
  std::vector<std::size_t> starts;
  std::size_t position = 0;
  for (int line = 1; line <= std::max(lineCount, 1); ++line) {
    starts.push_back(position);
    std::size_t length = 0;
    while (length < limits::LineScanLimit && position + length < data.size() && data[position + length] != 0) ++length;
    // A line cut by the limit or by the end of the data has no NUL to step over. Four bytes "ab",
    // NUL, "c" with three lines give starts 0, 3 and 4.
    const bool endsInNul = length < limits::LineScanLimit && position + length < data.size();
    position += endsInNul ? length + 1 : length;
  }
  return starts;
}

std::pair<int, int> ReferenceFindNext(std::span<const uint8_t> data, int lineCount, int foundLine,
                                      const std::string& pattern) {
  if (foundLine >= lineCount) return {foundLine, NoMatch};
  const std::vector<std::size_t> starts = ReferenceLineStarts(data, lineCount);
  for (int line = foundLine + 1; line <= lineCount; ++line) {
    const std::string_view rest(reinterpret_cast<const char*>(data.data()) + starts[static_cast<std::size_t>(line) - 1],
                                data.size() - starts[static_cast<std::size_t>(line) - 1]);
    const std::size_t offset = FoldUpper(rest.substr(0, rest.find('\0'))).find(pattern);
    // A first match too far right rules out the whole line, since later matches in it lie further
    // right still.
    if (offset != std::string::npos && static_cast<int>(offset) < limits::MaxFoundCol) {
      return {line, static_cast<int>(offset) + 1};
    }
  }
  return {lineCount, NoMatch};
}

std::string DigitLine(int length) {
  std::string line;
  // A length of 12 gives 123456789012.
  for (int i = 1; i <= length; ++i) line += static_cast<char>('0' + i % 10);
  return line;
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

std::string RowText(const ScreenModel& screen, int row) {
  std::string text = screen.RowText(row);
  // In a blank row npos + 1 wraps to 0, which leaves an empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Marks(const ScreenModel& screen, int row, uint8_t marked) {
  std::string marks;
  for (int col = 1; col <= screen.cols; ++col) marks += screen.At(row, col).attr == marked ? 'm' : '.';
  return marks;
}

}  // namespace selfdoc::testing
