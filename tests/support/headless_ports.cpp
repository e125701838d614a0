#include "headless_ports.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "posix/byte_file.hpp"
#include "posix/large_block.hpp"
#include "posix/program_files.hpp"
#include "posix/text_output.hpp"
#include "posix/write_all.hpp"
#include "viewer/run.hpp"

namespace selfdoc {

HeadlessPorts::HeadlessPorts() : stdoutFd_(memfd_create("selfdoc-stdout", MFD_CLOEXEC)) {}

HeadlessPorts::~HeadlessPorts() { ::close(stdoutFd_); }

std::string HeadlessPorts::StandardOutputText() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // Reading at an explicit offset leaves the file's write position alone, so the text can be
    // inspected in the middle of a run.
    const ssize_t n = ::pread(stdoutFd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

void HeadlessPorts::AppendStandardOutputTo(const std::string& path) {
  ::close(stdoutFd_);
  stdoutFd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

ScriptedInput ResizeTo(int rows, int cols) { return KeyEvent::Resized(rows, cols); }

std::vector<ScriptedInput> ArrivingTogether(const std::vector<KeyWord>& keys) {
  std::vector<ScriptedInput> script(keys.begin(), keys.end());
  for (std::size_t i = 0; i + 1 < script.size(); ++i) script[i].arrivesWithNext = true;
  return script;
}

std::optional<KeyEvent> HeadlessPorts::PollKey() {
  if (!keyArrived_) return std::nullopt;
  ScriptedInput input = std::move(keys.front());
  keys.pop_front();
  // The last entry may claim a successor that is not there; the mark must not outlive the queue.
  keyArrived_ = input.arrivesWithNext && !keys.empty();
  return std::move(input.event);
}

void HeadlessPorts::WaitForInput() {
  screens.push_back(screen);
  // The hook runs before the check for an empty script, so it can still add keys.
  if (onKeyRequest) onKeyRequest();
  if (keys.empty()) throw KeyScriptExhausted();
  keyArrived_ = true;
}

void HeadlessPorts::Present(const ScreenModel& presented) {
  scrolls.insert(scrolls.end(), presented.scrolls.begin(), presented.scrolls.end());
  screen = presented;
}

void HeadlessPorts::FlushKeyboard() {
  keysFlushed += static_cast<int>(keys.size());
  keys.clear();
  keyArrived_ = false;
}

void HeadlessPorts::WriteConsole(std::string_view text, bool direct) {
  (direct ? directConsole : systemConsole) += text;
}

void HeadlessPorts::WriteStandardOutput(std::string_view bytes) { WriteAll(stdoutFd_, bytes.data(), bytes.size()); }

Owned<ByteSink> HeadlessPorts::OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) {
  return selfdoc::OpenTextOutput(name, OutputContext{.standardOutput = stdoutFd_, .encoding = encoding, .programFile = programFile});
}

bool HeadlessPorts::FileIsPresent(const std::string& name) { return selfdoc::FileIsPresent(name); }

Owned<ByteSource> HeadlessPorts::OpenForReading(const std::string& name) {
  auto file = MakeOwned<ByteFile>();
  file->OpenForReading(name);
  return file;
}

MemoryBlock HeadlessPorts::AllocateLargeBlock(std::size_t size) { return selfdoc::AllocateLargeBlock(size); }

int RunToEnd(Session& session, std::string_view commandTail) {
  try {
    RunViewer(session, commandTail);
  } catch (const ProgramEnded& end) {
    return end.exitCode;
  }
}

}  // namespace selfdoc
