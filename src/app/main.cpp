// selfdoc-view: shows the document carried behind its own program image.
#include <string>

#include "app/posix_system.hpp"
#include "app/terminal_ports.hpp"
#include "app/text_ports.hpp"
#include "posix/locale.hpp"
#include "posix/program_image.hpp"
#include "posix/terminal.hpp"
#include "posix/write_all.hpp"

namespace {

constexpr int TerminalRefusedExitCode = 3;

// Kept in the image (even where unused sections are dropped) for `selfdoc info`, which looks
// for it there.
[[gnu::used, gnu::retain]] constexpr char VersionNote[] = "selfdoc-view version " SELFDOC_VERSION;
// The copyright and licence notices of selfdoc and of what this viewer is built from, as plain
// text that every document passes on; kept likewise.
[[gnu::used, gnu::retain]] constexpr char Notices[] =
#include "viewer_notices.inc"
    ;

// The command tail: the arguments as one text, as the system hands a program its tail.
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  selfdoc::HoldProgramImageInMemory();
  selfdoc::PosixTerminal terminal;
  selfdoc::PosixSystem system(terminal, argc > 0 ? argv[0] : "");
  if (auto refusal = terminal.Open()) {
    // With no screen at all, the reader gets the document's text (ssh without -t, cron, a log).
    if (refusal->noScreen) selfdoc::RunTextViewerOn(system, selfdoc::LocaleIsUtf8());
    const std::string message = "selfdoc-view: " + refusal->message + "\n";
    selfdoc::WriteAll(2, message.data(), message.size());
    return TerminalRefusedExitCode;
  }
  selfdoc::RunViewerOn(terminal, system, CommandTail(argc, argv));
}
