#include "app/windows_system.hpp"

#include "windows/byte_file.hpp"
#include "windows/program_files.hpp"
#include "windows/text_output.hpp"
#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

// The print job's name: the program's file name, which is the document's.
std::wstring JobName(const std::string& programPath) {
  // Either separator counts, and a path with neither is the name as a whole: "C:\docs\guide.exe"
  // gives "guide.exe".
  const std::size_t slash = programPath.find_last_of("\\/");
  return WideFromUtf8(slash == std::string::npos ? programPath : programPath.substr(slash + 1));
}

}  // namespace

Owned<ByteSink> WindowsSystem::OpenTextOutput(std::string_view name, TextEncoding encoding, const std::optional<FileIdentity>& programFile) {
  const OutputContext context{.jobName = JobName(selfdoc::ProgramPath()),
                              .writeOnScreen = [this](std::string_view glyphs) { console_.WriteOnUserScreen(glyphs); },
                              .waitForWrite = [this](HANDLE done) { return console_.WaitForWrite(done); },
                              .programFile = programFile,
                              .encoding = encoding};
  return selfdoc::OpenTextOutput(name, context);
}

// The qualifier picks the free function; without it the member would call itself without end.
std::string WindowsSystem::ProgramPath() { return selfdoc::ProgramPath(); }

bool WindowsSystem::FileIsPresent(const std::string& name) { return selfdoc::FileIsPresent(name); }

Owned<ByteSource> WindowsSystem::OpenForReading(const std::string& name) {
  auto file = MakeOwned<WindowsFile>();
  file->OpenForReading(name);
  return file;
}

MemoryBlock WindowsSystem::AllocateLargeBlock(std::size_t size) { return selfdoc::AllocateLargeBlock(size); }

}  // namespace selfdoc
