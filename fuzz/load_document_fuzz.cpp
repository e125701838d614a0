// The whole viewer, headless, on a program file made of arbitrary bytes: it may end with any exit
// code, but must not crash, hang, read out of bounds or take memory the file cannot fill.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "headless_ports.hpp"
#include "viewer_harness.hpp"
#include "posix/write_all.hpp"

namespace {

using namespace selfdoc;

using testing::Char;

// A few moves, End, a search for "a" and its repetition, then Esc.
const KeyWord Script[] = {keys::Down, keys::PgDn, keys::Right, keys::End, keys::Up,   keys::Left, keys::PgUp,
                          Char('f'),  Char('a'),  keys::Enter, Char('a'), keys::Home, keys::Esc};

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
  return 0;
}
