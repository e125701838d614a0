#include "headless_ports.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include "app/viewer.hpp"
#include "posix/text_output.hpp"
#include "posix/write_all.hpp"

namespace selfdoc {

HeadlessPorts::HeadlessPorts(int rows, int cols, bool monochrome)
    : display_(screen, [this] { Present(); }, [this] { restored = true; }),
      stdoutFd_(memfd_create("selfdoc-stdout", MFD_CLOEXEC)) {
  screen.Reset(rows, cols, monochrome);
}

HeadlessPorts::~HeadlessPorts() { ::close(stdoutFd_); }

std::string HeadlessPorts::StandardOutputText() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(stdoutFd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

ScriptedInput ResizeTo(int rows, int cols) {
  ScriptedInput input(KeyEvent::Resized());
  input.rows = rows;
  input.cols = cols;
  return input;
}

KeyEvent HeadlessPorts::ReadKey() {
  Present();
  screens.push_back(screen);
  if (onKeyRequest) onKeyRequest();
  if (keys.empty()) throw KeyScriptExhausted();
  ScriptedInput input = std::move(keys.front());
  keys.pop_front();
  if (input.event.kind == KeyEvent::Kind::Resize) screen.Resize(input.rows, input.cols);
  return std::move(input.event);
}

void HeadlessPorts::Present() {
  ++presents;
  scrolls.insert(scrolls.end(), screen.scrolls.begin(), screen.scrolls.end());
  screen.scrolls.clear();
}

void HeadlessPorts::FlushKeyboard() {
  keysFlushed += static_cast<int>(keys.size());
  keys.clear();
}

void HeadlessPorts::WriteConsole(std::string_view text, bool direct) {
  (direct ? directConsole : systemConsole) += text;
}

void HeadlessPorts::WriteStandardOutput(std::string_view bytes) { WriteAll(stdoutFd_, bytes.data(), bytes.size()); }

void HeadlessPorts::ToneOn(int hertz) { tones.push_back({hertz, 0}); }

void HeadlessPorts::Pause(int milliseconds) {
  if (!tones.empty()) tones.back().milliseconds += milliseconds;
}

Owned<ByteSink> HeadlessPorts::OpenTextOutput(std::string_view name) {
  return selfdoc::OpenTextOutput(name, OutputContext{.standardOutput = stdoutFd_});
}

int RunToEnd(Session& session, std::string_view commandTail) {
  try {
    RunViewer(session, commandTail);
  } catch (const ProgramEnded& end) {
    return end.exitCode;
  }
}

}  // namespace selfdoc
