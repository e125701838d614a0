/*
 * Plays scripted keys to the viewer and records what it does in public members. Each ReadKey
 * presents, keeps a copy of the screen and then takes a key. Standard output goes to a memory
 * file, so code writing to a descriptor works unchanged.
 */
#include "platform/headless_backend.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace selfdoc {

HeadlessBackend::HeadlessBackend(int rows, int cols, bool monochrome)
    : stdoutFd_(memfd_create("selfdoc-stdout", MFD_CLOEXEC)) {
  Screen().Reset(rows, cols, monochrome);
}

HeadlessBackend::~HeadlessBackend() { ::close(stdoutFd_); }

std::string HeadlessBackend::StandardOutputText() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread leaves the descriptor's own offset alone, so reading here does not disturb later
    // writes.
    const ssize_t n = ::pread(stdoutFd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

KeyWord HeadlessBackend::ReadKey() {
  Present();
  screens.push_back(Screen());
  // Runs before the empty check, so the callback can still add keys.
  if (onKeyRequest) onKeyRequest();
  if (keys.empty()) throw KeyScriptExhausted();
  const KeyWord key = keys.front();
  keys.pop_front();
  return key;
}

void HeadlessBackend::Present() {
  ++presents;
  scrolls.insert(scrolls.end(), Screen().scrolls.begin(), Screen().scrolls.end());
  // Cleared so that the next present does not record the same scrolls again.
  Screen().scrolls.clear();
}

void HeadlessBackend::ToneOn(int hertz) { tones.push_back({hertz, 0}); }

void HeadlessBackend::Pause(int milliseconds) {
  // Pauses add up on the latest tone: 100 and then 50 give 150. A pause before any tone is not
  // recorded.
  if (!tones.empty()) tones.back().milliseconds += milliseconds;
}

void HeadlessBackend::WriteConsole(std::string_view text, bool direct) {
  (direct ? directConsole : systemConsole) += text;
}

void HeadlessBackend::FlushKeyboard() {
  keysFlushed += static_cast<int>(keys.size());
  keys.clear();
}

}  // namespace selfdoc
