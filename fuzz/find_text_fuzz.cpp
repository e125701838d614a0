// The search on arbitrary text and patterns: FindFolded must give the place a plain
// fold-and-compare search gives, and FindNext on the same bytes as a document's data the line
// that a search line by line gives, reading nothing outside the data.
//
// Input: flags (bit 0: the pattern is taken as it stands, not folded), start (two bytes, low
// first), line count (two bytes, low first, below 1,000), pattern length, the pattern, then the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "headless_ports.hpp"
#include "base/find_text.hpp"
#include "base/fold.hpp"
#include "viewer/command_table.hpp"
#include "viewer/session.hpp"
#include "viewer_harness.hpp"

namespace {

using namespace selfdoc;

struct FuzzInput {
  bool rawPattern = false;
  std::size_t start = 0;
  uint16_t lineCount = 0;
  std::string pattern;
  std::string_view text;
};

bool Parse(const uint8_t* data, std::size_t size, FuzzInput& input) {
  if (size < 6) return false;
  input.rawPattern = (data[0] & 1) != 0;
  input.start = data[1] | static_cast<std::size_t>(data[2]) << 8;
  input.lineCount = static_cast<uint16_t>((data[3] | data[4] << 8) % 1000);
  const std::size_t length = std::min<std::size_t>(data[5], size - 6);
  const std::string_view rest(reinterpret_cast<const char*>(data + 6), size - 6);
  input.pattern = input.rawPattern ? std::string(rest.substr(0, length)) : FoldUpper(rest.substr(0, length));
  input.text = rest.substr(length);
  return true;
}

void CheckFindFolded(const FuzzInput& input) {
  // A block of exactly the text's size, so that a read beyond it is reported.
  const auto block = std::make_unique<uint8_t[]>(std::max<std::size_t>(input.text.size(), 1));
  std::memcpy(block.get(), input.text.data(), input.text.size());
  const std::size_t start = input.start % (input.text.size() + 2);
  const std::span text(block.get(), input.text.size());
  if (FindFolded(block.get(), input.text.size(), start, input.pattern) != testing::ReferenceFind(text, start, input.pattern)) {
    std::abort();
  }
}

// The text as a document's data, as loading leaves it, then FindNext from the start line and
// twice more from each match.
void CheckFindNext(const FuzzInput& input) {
  if (input.text.empty() || input.pattern.empty()) return;
  HeadlessSession headless;
  Session& session = headless.session;
  const std::span data(reinterpret_cast<const uint8_t*>(input.text.data()), input.text.size());
  session.document = testing::DocumentOf(data, input.lineCount);
  Search& search = session.search;
  int foundLine = static_cast<int>(input.start % (input.lineCount + 2u));
  for (int round = 0; round < 3; ++round) {
    const auto expected = testing::ReferenceFindNext(data, input.lineCount, foundLine, input.pattern);
    search.SearchText = input.pattern;
    search.FoundLine = foundLine;
    FindNext(session);
    if (search.FoundLine != expected.first || search.FoundCol != expected.second) std::abort();
    if (search.FoundCol == NoMatch) break;
    foundLine = search.FoundLine;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput input;
  if (!Parse(data, size, input)) return 0;
  CheckFindFolded(input);
  CheckFindNext(input);
  return 0;
}
