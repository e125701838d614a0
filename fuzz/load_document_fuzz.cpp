// The whole viewer, headless, on a program file made of arbitrary bytes, in either form (DocHeader
// alone, or with an extension behind it): it may end with any exit code, but must not crash, hang,
// read out of bounds or take memory the file cannot fill. Its lines, found from the index's
// checkpoints, are those of one pass over the data, also where the count says more lines than
// the data holds.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "headless_ports.hpp"
#include "viewer_harness.hpp"
#include "posix/write_all.hpp"

namespace {

using namespace selfdoc;

using testing::Char;

// A few moves, End, a search for "a" and its repetition, then Esc.
const KeyWord Script[] = {keys::Down, keys::PgDn, keys::Right, keys::End, keys::Up,   keys::Left, keys::PgUp,
                          Char('f'),  Char('a'),  keys::Enter, Char('a'), keys::Home, keys::Esc};

// The lines the data holds and one more, each where the one pass puts it; the lines after them
// begin at the data's end.
void CheckLines(Document& document) {
  if (!document.DocData) return;
  const std::span data(document.DocData.get(), static_cast<std::size_t>(document.DataSize));
  const auto checked = static_cast<int>(std::min<int64_t>(document.LineCount, int64_t{document.DataSize} + 1));
  const std::vector<std::size_t> starts = testing::ReferenceLineStarts(data, checked);
  for (int line = 1; line <= static_cast<int>(starts.size()); ++line) {
    if (document.Line(line) != data.data() + starts[static_cast<std::size_t>(line) - 1]) std::abort();
  }
  if (document.LineCount > checked && document.Line(document.LineCount) != data.data() + data.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const int fd = memfd_create("selfdoc-fuzz-program", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (!WriteAll(fd, data, size)) std::abort();

  HeadlessPorts backend;
  backend.programPath = "/proc/self/fd/" + std::to_string(fd);
  backend.keys.assign(std::begin(Script), std::end(Script));
  Session session(backend.AsPorts(), ScreenModel(25, 80, false));
  RunToEnd(session, "");
  ::close(fd);
  CheckLines(session.document);
  return 0;
}
