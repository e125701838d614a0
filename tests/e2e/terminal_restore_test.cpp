// The terminal is given back as it was on every way out: raw mode off, the cursor shown, colours
// and scroll region reset. The pane records `stty -g` before the viewer runs and after it ends.
// For the stub of each target (cross-built ones under their emulator).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <fstream>
#include <functional>
#include <string>

#include "program_file.hpp"
#include "viewer_harness.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

// Runs `program` (a document of `stub`) in a pane between two records of the terminal's modes;
// the pane then prints a marker line, whose look shows whether any attribute was left behind.
class RestoreRun {
 public:
  RestoreRun(const std::string& program, const ViewerStub& stub)
      : pane_("ulimit -c 0; stty -g > " + dir_.File("before") + "; sh -c 'echo $$ > " + dir_.File("pid") + "; exec " +
              stub.CommandOfWord("\"$0\"") + "' " + ShellQuote(program) + "; code=$?; stty -g > " +
              dir_.File("after") + "; echo after-exit; exit $code") {}

  TmuxSession& Pane() { return pane_; }
  int ViewerPid() { return std::stoi(ReadWholeFile(dir_.File("pid"))); }
  std::string ModesBefore() { return Trimmed(ReadWholeFile(dir_.File("before"))); }
  std::string ModesAfter() { return Trimmed(ReadWholeFile(dir_.File("after"))); }
  // The terminal's modes now, read from outside the pane.
  std::string ModesNow() {
    const std::string tty = Trimmed(pane_.Tmux("display -p '#{pane_tty}'"));
    return Trimmed(RunCommand("stty -g -F " + ShellQuote(tty)));
  }
  // The escape sequences the marker line starts with: none when it is drawn in the defaults. The
  // row is captured alone, so that nothing carries over from the row above.
  std::string MarkerAttributes() {
    const std::vector<std::string> rows = pane_.Capture();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find("after-exit") == std::string::npos) continue;
      const std::string line = std::to_string(i);
      const std::string row = pane_.Tmux("capture-pane -p -e -S " + line + " -E " + line);
      return row.substr(0, row.find("after-exit"));
    }
    return "(no marker row)";
  }

 private:
  ScratchDir dir_;
  TmuxSession pane_;
};

struct ExitCase {
  const char* name;
  bool document;                               // false: the bare viewer, with nothing appended
  std::function<void(RestoreRun&)> endTheRun;  // once the first page stands
  int exitCode;
  const char* shown;  // text some row shows after the end, or ""
};

class TerminalRestore : public ::testing::TestWithParam<ViewerStub> {};

TEST_P(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  const ViewerStub& stub = GetParam();
  if (!stub.missing.empty()) GTEST_SKIP() << stub.missing;
  ScratchDir dir;
  const std::string program = dir.File("doc");
  WriteDocumentProgram(program, NumberedLines(60), stub);
  const auto keys = [](std::vector<std::string> names) {
    return [names](RestoreRun& run) { run.Pane().SendKeys(names); };
  };
  const auto signal = [](int number) {
    return [number](RestoreRun& run) { ASSERT_EQ(::kill(run.ViewerPid(), number), 0); };
  };
  const auto printToFullDisk = [](RestoreRun& run) {
    run.Pane().SendKeys({"p"});
    ASSERT_TRUE(run.Pane().WaitFor("DEVICE: PRN"));
    run.Pane().SendKeys({"-l", "/dev/full"});
    run.Pane().SendKeys({"Enter"});
  };
  const ExitCase cases[] = {
      {"Esc", true, keys({"Down", "PgDn", "Escape"}), 0, ""},
      {"load failure", false, nullptr, 100, "Runtime error 100 at "},
      {"run-time error", true, printToFullDisk, 101, "Runtime error 101 at "},
      {"SIGTERM", true, signal(SIGTERM), 128 + SIGTERM, ""},
      {"SIGHUP", true, signal(SIGHUP), 128 + SIGHUP, ""},
      {"SIGUSR1, which the viewer does not use", true, signal(SIGUSR1), 128 + SIGUSR1, ""},
      {"SIGALRM", true, signal(SIGALRM), 128 + SIGALRM, ""},
      {"SIGQUIT", true, signal(SIGQUIT), 128 + SIGQUIT, ""},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRun run(c.document ? program : stub.file, stub);
    if (c.endTheRun) {
      ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
      EXPECT_NE(run.ModesNow(), run.ModesBefore()) << "the viewer never took the terminal";
      c.endTheRun(run);
    }
    ASSERT_EQ(run.Pane().WaitForExit(), c.exitCode);

    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
    EXPECT_FALSE(run.ModesBefore().empty());
    EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";
    EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{scroll_region_upper},#{scroll_region_lower}'")), "0,24");
    EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{alternate_on}'")), "0") << "alternate screen left on";
    EXPECT_EQ(run.MarkerAttributes(), "");
    if (*c.shown) {
      EXPECT_TRUE(run.Pane().WaitFor(c.shown, 1000)) << c.shown;
    }
  }
}

// Stopped from outside, the viewer gives the terminal back to the shell; brought back with fg, it
// takes the terminal again and draws its page over whatever the shell wrote meanwhile.
TEST(StopRestore, StopGivesTheTerminalBackAndFgDrawsThePageAgain) {
  ScratchDir dir;
  const std::string program = dir.File("doc"), resume = dir.File("resume");
  WriteDocumentProgram(program, NumberedLines(60));
  // A shell with job control, as a user's is: the stopped viewer hands the terminal back to it,
  // and it clears the screen, so that only a new page can show the status line again.
  TmuxSession pane("set -m; stty -g > " + dir.File("before") + "; " + ShellQuote(program) +
                   "; code=$?; printf '\\033[H\\033[2J'; echo \"stopped $code\"; stty -g > " + dir.File("stopped") +
                   "; until [ -e " + resume +
                   " ]; do sleep 0.02; done; fg; code=$?; stty -g > " + dir.File("after") + "; exit $code");
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::string pid = Trimmed(RunCommand("pgrep -f " + ShellQuote("^" + program + "$")));
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(std::stoi(pid), SIGTSTP), 0);

  ASSERT_TRUE(pane.WaitFor("stopped " + std::to_string(128 + SIGTSTP)));
  EXPECT_EQ(ReadWholeFile(dir.File("stopped")), ReadWholeFile(dir.File("before")));
  EXPECT_EQ(Trimmed(pane.Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";

  std::ofstream{resume};
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(Trimmed(rows.at(0)), "Line 1");
  for (const std::string& row : rows) EXPECT_EQ(row.find("stopped"), std::string::npos) << row;
  pane.SendKeys({"Down"});
  EXPECT_TRUE(pane.WaitFor("Line 25"));
  pane.SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile(dir.File("after")), ReadWholeFile(dir.File("before")));
}


// The document's file cut short while its page is shown: the lines that were in the part cut off
// are the read error 100 when they are first needed (by the last page, by a search), and the
// terminal comes back.
TEST_P(TerminalRestore, FileCutShortWhileShownIsTheReadError100) {
  const ViewerStub& stub = GetParam();
  if (!stub.missing.empty()) GTEST_SKIP() << stub.missing;
  ScratchDir dir;
  const std::string program = dir.File("doc");
  std::vector<std::string> lines = NumberedLines(3000);
  for (std::string& line : lines) line += std::string(100, '.');  // about 80 pages of 4 KiB
  WriteDocumentProgram(program, lines, stub);
  const auto imageEnd = static_cast<off_t>(std::filesystem::file_size(stub.file));
  const std::vector<std::string> keysAfterTheCut[] = {{"End"}, {"f", "-l", "zzz", "Enter"}};
  for (const std::vector<std::string>& keys : keysAfterTheCut) {
    SCOPED_TRACE(keys.front());
    std::filesystem::copy_file(program, dir.File("cut"), std::filesystem::copy_options::overwrite_existing);
    RestoreRun run(dir.File("cut"), stub);
    ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
    // The header and the first lines stay. A system that keeps the file of a running program
    // from being written (a native document) cannot have it cut short.
    if (::truncate(dir.File("cut").c_str(), imageEnd + 8 + 200) != 0 && errno == ETXTBSY) {
      GTEST_SKIP() << "this system keeps a running program's file from being cut short";
    }
    run.Pane().SendKeys(keys);
    ASSERT_EQ(run.Pane().WaitForExit(), 100);
    EXPECT_TRUE(run.Pane().WaitFor("Runtime error 100 at ", 1000));
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
    EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";
    EXPECT_EQ(run.MarkerAttributes(), "");
  }
}

// A reader that goes away while the document is printed to its FIFO: the failed write is the
// run-time error EPIPE, not the end by SIGPIPE, and the terminal comes back.
TEST(PrintRestore, PrintingToAFifoWhoseReaderGoesAwayIsARuntimeError) {
  ScratchDir dir;
  const std::string program = dir.File("doc");
  // More than a pipe holds, so that the viewer is still writing when the reader has gone.
  std::vector<std::string> lines = NumberedLines(3000);
  for (std::string& line : lines) line += std::string(100, '.');
  WriteDocumentProgram(program, lines);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  RestoreRun run(program, ViewerStubs().front());
  ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
  RunCommand("(head -c 10 " + ShellQuote(fifo) + " > /dev/null 2>&1 &)");
  run.Pane().SendKeys({"p"});
  ASSERT_TRUE(run.Pane().WaitFor("DEVICE: PRN"));
  run.Pane().SendKeys({"-l", fifo});
  run.Pane().SendKeys({"Enter"});
  ASSERT_EQ(run.Pane().WaitForExit(), EPIPE);
  EXPECT_TRUE(run.Pane().WaitFor("Runtime error 032 at ", 1000));
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";
}

INSTANTIATE_TEST_SUITE_P(EachTarget, TerminalRestore, ::testing::ValuesIn(ViewerStubs()),
                         [](const auto& test) { return TargetName(test.param); });

}  // namespace
}  // namespace selfdoc::testing
