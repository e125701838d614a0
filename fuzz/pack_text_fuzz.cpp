// The packer's input stages on arbitrary bytes, under options taken from the first byte: they may
// refuse the text, but must not crash, hang or read out of bounds, and every line they hand on
// must be one a document holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pack/pack_error.hpp"
#include "pack/text_pipeline.hpp"
#include "posix/write_all.hpp"
#include "base/limits.hpp"

namespace {

using namespace selfdoc;

// Lines as a document would take them: within the limits, without a NUL.
struct CheckedLines : DocumentSink {
  void Line(std::string_view stored) override {
    if (++count > limits::MaxLineCount || stored.size() > limits::MaxLineLength ||
        stored.find('\0') != std::string_view::npos) {
      std::abort();
    }
  }
  uint64_t UseUtf8() override { return 0; }
  int count = 0;
};

constexpr const char* Encodings[] = {"", "latin1", "utf-16le", "cp437"};
constexpr GlyphMode Modes[] = {GlyphMode::NearForms, GlyphMode::Replace, GlyphMode::Strict};
constexpr Charset Charsets[] = {Charset::Auto, Charset::Cp437, Charset::Utf8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  TextOptions options;
  options.encoding = Encodings[choice % 4];
  options.glyphs = Modes[(choice / 4) % 3];
  options.charset = Charsets[(choice / 12) % 3];
  if (choice & 0x10) options.wrapWidth = 1 + (choice >> 5) * 9;
  if (choice & 0x20) options.tabWidth = 0;

  const int fd = memfd_create("selfdoc-fuzz-text", MFD_CLOEXEC);
  if (fd < 0 || !WriteAll(fd, data + 1, size - 1)) std::abort();
  try {
    InputFile input("/proc/self/fd/" + std::to_string(fd), 0);
    CheckedLines lines;
    ReadText(input, options, lines);
  } catch (const PackError&) {
  }
  ::close(fd);
  return 0;
}
