// selfdoc-view for Windows: shows the document carried behind its own program image in the console.
#include <algorithm>
#include <string>

#include "app/terminal_ports.hpp"
#include "app/text_ports.hpp"
#include "app/windows_system.hpp"
#include "windows/console.hpp"
#include "windows/wide_text.hpp"

namespace {

constexpr int ConsoleRefusedExitCode = 3;

// In the image for `selfdoc info`, which looks for them there: the version, and the copyright and
// licence notices of selfdoc and of what this viewer is built from, as plain text that every
// document passes on. The linker for Windows has no way to keep a section nothing refers to, so
// main refers to them (KeepImageNotes).
constexpr char VersionNote[] = "selfdoc-view version " SELFDOC_VERSION;
constexpr char Notices[] =
#include "viewer_notices.inc"
    ;
void KeepImageNotes() { asm volatile("" : : "r"(VersionNote), "r"(Notices)); }

// The command line as the system hands it over: the program's name (in quotes, or up to the first
// blank), then the command tail, the rest.
struct CommandLine {
  std::string programName;
  std::string tail;
};

CommandLine SplitCommandLine(std::wstring_view line) {
  std::size_t nameEnd = 0;
  std::wstring_view name;
  if (line.starts_with(L'"')) {
    const std::size_t close = line.find(L'"', 1);
    nameEnd = close == std::wstring_view::npos ? line.size() : close + 1;
    name = line.substr(1, (close == std::wstring_view::npos ? line.size() : close) - 1);
  } else {
    nameEnd = std::min(line.find_first_of(L" \t"), line.size());
    name = line.substr(0, nameEnd);
  }
  return {selfdoc::Utf8FromWide(name), selfdoc::Utf8FromWide(line.substr(nameEnd))};
}

}  // namespace

int main() {
  KeepImageNotes();
  selfdoc::WindowsConsole console;
  const CommandLine commandLine = SplitCommandLine(::GetCommandLineW());
  selfdoc::WindowsSystem system(console, commandLine.programName);
  if (auto refusal = console.Open()) {
    // With no console at all, the reader gets the document's text (a service, a pipe, a log).
    if (refusal->noScreen) selfdoc::RunTextViewerOn(system, true);
    selfdoc::WindowsSystem::WriteStandardError("selfdoc-view: " + refusal->message + "\n");
    return ConsoleRefusedExitCode;
  }
  selfdoc::RunViewerOn(console, system, commandLine.tail);
}
