// The terminal is given back as it was on every way out: raw mode off, the cursor shown, colours
// and scroll region reset. The pane records `stty -g` before the viewer runs and after it ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <string>

#include "program_file.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

// Runs `program` in a pane between two records of the terminal's modes; the pane then prints a
// marker line, whose look shows whether any attribute was left behind.
class RestoreRun {
 public:
  explicit RestoreRun(const std::string& program)
      : pane_("stty -g > " + dir_.File("before") + "; sh -c 'echo $$ > " + dir_.File("pid") +
              "; exec \"$0\"' " + ShellQuote(program) + "; code=$?; stty -g > " + dir_.File("after") +
              "; echo after-exit; exit $code") {}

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

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
  ScratchDir dir;
  const std::string program = dir.File("doc");
  WriteDocumentProgram(program, NumberedLines(60));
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
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRun run(c.document ? program : SELFDOC_VIEW_BIN);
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

}  // namespace
}  // namespace selfdoc::testing
