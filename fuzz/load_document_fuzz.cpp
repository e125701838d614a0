// The whole viewer, headless, on a program file made of arbitrary bytes: it may end with any exit
// code, but must not crash, hang, read out of bounds or take memory the file cannot fill.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/viewer.hpp"
#include "headless_ports.hpp"
#include "posix/write_all.hpp"

namespace {

using namespace selfdoc;

// A few moves, End, a search for "a" and its repetition, then Esc.
constexpr KeyWord Script[] = {keys::Down, keys::PgDn, keys::Right, keys::End,   keys::Up,
                              keys::Left, keys::PgUp, 0x2166,      0x1E61,      keys::Enter,
                              0x1E61,     keys::Home, keys::Esc};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const int fd = memfd_create("selfdoc-fuzz-program", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (!WriteAll(fd, data, size)) std::abort();

  HeadlessPorts backend(25, 80, false);
  backend.programPath = "/proc/self/fd/" + std::to_string(fd);
  backend.keys.assign(std::begin(Script), std::end(Script));
  Session session(backend.AsPorts());
  RunToEnd(session, "");
  ::close(fd);
  return 0;
}
