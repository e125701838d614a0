// selfdoc-view for Windows: shows the document carried behind its own program image in the console.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/viewer.hpp"
#include "app/windows_ports.hpp"
#include "windows/console.hpp"
#include "windows/wide_text.hpp"

namespace {

constexpr int NoConsoleExitCode = 3;

// The command tail: the command line after the program's name, as the system hands it over.
std::string CommandTail() {
  std::wstring_view line = ::GetCommandLineW();
  if (line.starts_with(L'"')) {
    const std::size_t close = line.find(L'"', 1);
    line.remove_prefix(close == std::wstring_view::npos ? line.size() : close + 1);
  } else {
    line.remove_prefix(std::min(line.find_first_of(L" \t"), line.size()));
  }
  return selfdoc::Utf8FromWide(line);
}

}  // namespace

int main() {
  selfdoc::WindowsConsole console;
  if (auto problem = console.Open()) {
    std::fprintf(stderr, "selfdoc-view: %s\n", problem->c_str());
    return NoConsoleExitCode;
  }
  selfdoc::WindowsPorts ports(console);
  selfdoc::Session session(ports.AsPorts());
  return selfdoc::RunViewer(session, CommandTail());
}
