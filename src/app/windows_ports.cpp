/*
 * Serves the viewer's ports from a WindowsConsole, the Win32 standard output handle and the
 * platform's file functions. Printing passes the sink a job name and a callback that tells the
 * console its screen was written over.
 */
#include "app/windows_ports.hpp"

#include "windows/byte_file.hpp"
#include "windows/program_files.hpp"
#include "windows/text_output.hpp"
#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

// The print job's name: the program's file name, which is the document's.
std::wstring JobName(const std::string& programPath) {
  // Both separators count: "docs\guide.exe" gives "guide.exe", and a path without either is used
  // whole.
  const std::size_t slash = programPath.find_last_of("\\/");
  return WideFromUtf8(slash == std::string::npos ? programPath : programPath.substr(slash + 1));
}

}  // namespace

WindowsPorts::WindowsPorts(WindowsConsole& console, std::string startName)
    : console_(console),
      display_(console.Screen(), [&console] { console.Present(); }, [&console] { console.Restore(); }),
      startName_(std::move(startName)) {}

void WindowsPorts::WriteStandardOutput(std::string_view bytes) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // WriteFile may take fewer bytes than offered, so each pass drops what was written and offers
  // the rest. A successful write of 0 bytes also stops the loop, which would otherwise never end.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return;  // nowhere left to report a failure to
    }
    bytes.remove_prefix(written);
  }
}

Owned<ByteSink> WindowsPorts::OpenTextOutput(std::string_view name) {
  const OutputContext context{.jobName = JobName(selfdoc::ProgramPath()),
                              .screenWrittenOver = [this] { console_.ScreenWrittenOver(); }};
  return selfdoc::OpenTextOutput(name, context);
}

// The selfdoc:: prefix, here and below, reaches the free function; the bare name would call this
// method again.
std::string WindowsPorts::ProgramPath() { return selfdoc::ProgramPath(); }

bool WindowsPorts::FileIsPresent(const std::string& name) { return selfdoc::FileIsPresent(name); }

Owned<ByteSource> WindowsPorts::OpenForReading(const std::string& name) {
  auto file = MakeOwned<WindowsFile>();
  file->OpenForReading(name);
  return file;
}

MemoryBlock WindowsPorts::AllocateLargeBlock(std::size_t size) { return selfdoc::AllocateLargeBlock(size); }

}  // namespace selfdoc
