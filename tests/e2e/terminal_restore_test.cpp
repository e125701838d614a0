// The terminal is given back as it was on every way out: raw mode off, the cursor shown, colours
// and scroll region reset. The pane records `stty -g` before the viewer runs and after it ends.
// For the stub of each target (cross-built ones under their emulator).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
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
// With `appendTo`, the program's standard output is appended to that file.
class RestoreRun {
 public:
  RestoreRun(const std::string& program, const ViewerStub& stub, const std::string& appendTo = "")
      : pane_("ulimit -c 0; stty -g > " + dir_.File("before") + "; sh -c 'echo $$ > " + dir_.File("pid") + "; exec " +
              stub.CommandOfWord("\"$0\"") + (appendTo.empty() ? "" : " >> \"$1\"") + "' " + ShellQuote(program) +
              " " + ShellQuote(appendTo) + "; code=$?; stty -g > " + dir_.File("after") +
              "; echo after-exit; exit $code") {}
  // A viewer that has not ended (in a test that failed) is ended, so that none is left running.
  ~RestoreRun() {
    const std::string pid = Trimmed(ReadWholeFile(dir_.File("pid")));
    if (pane_.WaitForExit(1) < 0 && !pid.empty()) ::kill(std::stoi(pid), SIGKILL);
  }
  RestoreRun(const RestoreRun&) = delete;
  RestoreRun& operator=(const RestoreRun&) = delete;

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

// Sends `signal` to the document program started as `program`.
void SignalTheProgram(const std::string& program, int signal) {
  const std::string pid = Trimmed(RunCommand("pgrep -f " + ShellQuote("^" + program + "$")));
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(std::stoi(pid), signal), 0);
}

// A document of 60 lines run by a shell with job control, as a user's is, that can be stopped from
// outside and brought back with fg; Pane() once its first page stands. The stopped viewer hands
// the terminal back to the shell, which clears the screen, so that only a new page can show the
// status line again.
class StoppableRun {
 public:
  StoppableRun()
      : program_(WrittenDocument(dir_)),
        pane_("set -m; stty -g > " + dir_.File("before") + "; " + ShellQuote(program_) +
              "; code=$?; stty -g > " + dir_.File("stopped") + "; printf '\\033[H\\033[2J'; echo \"stopped $code\"" +
              "; until [ -e " + dir_.File("resume") + " ]; do sleep 0.02; done; fg; code=$?; stty -g > " +
              dir_.File("after") + "; exit $code") {
    EXPECT_TRUE(pane_.WaitFor("ESC to exit"));
  }

  TmuxSession& Pane() { return pane_; }
  std::string Modes(const std::string& when) { return ReadWholeFile(dir_.File(when)); }

  void Stop() {
    SignalTheProgram(program_, SIGTSTP);
    ASSERT_TRUE(pane_.WaitFor("stopped " + std::to_string(128 + SIGTSTP)));
  }
  // fg, with every byte the viewer writes from then on kept for Output.
  void Resume() {
    pane_.Tmux("pipe-pane -o " + ShellQuote("cat >> " + ShellQuote(dir_.File("output"))));
    std::ofstream{dir_.File("resume")};
  }
  std::string Output() { return ReadWholeFile(dir_.File("output")); }
  // The cursor as the terminal has it: shown or not, and where.
  std::string Cursor() { return Trimmed(pane_.Tmux("display -p '#{cursor_flag} #{cursor_x},#{cursor_y}'")); }
  // The cursor once the frame being drawn is complete: `expected`, or what it is after a while.
  std::string CursorOnceDrawn(const std::string& expected) {
    for (int waited = 0; waited < 2000 && Cursor() != expected; waited += 20) usleep(20 * 1000);
    return Cursor();
  }

 private:
  static std::string WrittenDocument(const ScratchDir& dir) {
    WriteDocumentProgram(dir.File("doc"), NumberedLines(60));
    return dir.File("doc");
  }

  ScratchDir dir_;
  std::string program_;
  TmuxSession pane_;
};

// Stopped from outside, the viewer gives the terminal back to the shell; brought back with fg, it
// takes the terminal again and draws its page over whatever the shell wrote meanwhile, the cursor
// hidden again.
TEST(StopRestore, StopGivesTheTerminalBackAndFgDrawsThePageAgain) {
  StoppableRun run;
  const std::string cursor = run.Cursor();
  EXPECT_EQ(cursor.substr(0, 1), "0") << "the page shows the cursor";
  run.Stop();
  EXPECT_EQ(run.Modes("stopped"), run.Modes("before"));
  EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";

  run.Resume();
  ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
  const std::vector<std::string> rows = run.Pane().Capture();
  EXPECT_EQ(Trimmed(rows.at(0)), "Line 1");
  for (const std::string& row : rows) EXPECT_EQ(row.find("stopped"), std::string::npos) << row;
  EXPECT_EQ(run.CursorOnceDrawn(cursor), cursor);
  run.Pane().SendKeys({"Down"});
  EXPECT_TRUE(run.Pane().WaitFor("Line 25"));
  run.Pane().SendKeys({"Escape"});
  EXPECT_EQ(run.Pane().WaitForExit(), 0);
  EXPECT_EQ(run.Modes("after"), run.Modes("before"));
}

// Stopped at a prompt, the viewer comes back with the prompt as it was: its text, the cursor shown
// in the field at the same place, in the insert mode's shape; the prompt goes on.
TEST(StopRestore, FgAtAPromptGivesThePromptBackWithItsCursor) {
  StoppableRun run;
  run.Pane().SendKeys({"f"});
  run.Pane().SendKeys({"-l", "Line 4"});
  run.Pane().SendKeys({"Left"});
  ASSERT_TRUE(run.Pane().WaitFor("FIND: Line 4"));
  const std::string cursor = run.CursorOnceDrawn("1 11,24");
  EXPECT_EQ(cursor, "1 11,24");
  run.Stop();

  run.Resume();
  ASSERT_TRUE(run.Pane().WaitFor("FIND: Line 4"));
  EXPECT_EQ(run.CursorOnceDrawn(cursor), cursor);
  const std::string output = run.Output();
  EXPECT_NE(output.find("\x1B[2 q"), std::string::npos) << "the insert mode's block cursor is not sent again";
  run.Pane().SendKeys({"End", "0", "Enter"});
  EXPECT_TRUE(run.Pane().WaitFor("ESC to exit"));
  EXPECT_TRUE(run.Pane().WaitFor("Line 40"));
  run.Pane().SendKeys({"Escape"});
  EXPECT_EQ(run.Pane().WaitForExit(), 0);
}

// The document's file cut short, or replaced by a shorter one, while its page is shown: the lines
// that were in the part cut off are the read error 100 when they are first needed (by the last
// page, by a search), also where the cut takes the program's own image with it, and the terminal
// comes back. A system that runs the program itself keeps its file from being written while it
// runs; each stub runs here under the emulator of its machine, which does not.
TEST_P(TerminalRestore, FileCutShortWhileShownIsTheReadError100) {
  const ViewerStub stub = UnderEmulator(GetParam());
  if (!stub.missing.empty()) GTEST_SKIP() << stub.missing;
  ScratchDir dir;
  const std::string program = dir.File("doc");
  std::vector<std::string> lines = NumberedLines(3000);
  for (std::string& line : lines) line += std::string(100, '.');  // about 80 pages of 4 KiB
  WriteDocumentProgram(program, lines, stub);
  const auto imageEnd = static_cast<off_t>(std::filesystem::file_size(stub.file));
  const off_t firstLines = imageEnd + 8 + 200;  // the header and the first lines stay
  struct Cut {
    const char* name;
    off_t size;
    bool replaced;  // written over by a file of that size, as cp writes over one
    std::vector<std::string> keys;
  };
  const Cut cuts[] = {
      {"behind the first lines, then End", firstLines, false, {"End"}},
      {"behind the first lines, then a search", firstLines, false, {"f", "-l", "zzz", "Enter"}},
      {"inside the program image", imageEnd / 2, false, {"End"}},
      {"to nothing", 0, false, {"End"}},
      {"replaced by a shorter file", firstLines, true, {"End"}},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    std::filesystem::copy_file(program, dir.File("cut"), std::filesystem::copy_options::overwrite_existing);
    RestoreRun run(dir.File("cut"), stub);
    ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
    if (cut.replaced) {
      WriteWholeFile(dir.File("cut"), std::string(static_cast<std::size_t>(cut.size), 'x'));
    } else {
      ASSERT_EQ(::truncate(dir.File("cut").c_str(), cut.size), 0) << std::strerror(errno);
    }
    run.Pane().SendKeys(cut.keys);
    ASSERT_EQ(run.Pane().WaitForExit(), 100);
    EXPECT_TRUE(run.Pane().WaitFor("Runtime error 100 at ", 1000));
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
    EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";
    EXPECT_EQ(run.MarkerAttributes(), "");
  }
}

// A print to the document's own file, by whatever name, or to a standard output that is the
// document, leaves it as it was, and the viewer goes on. Run where the system would let the file
// be written: under the emulator of the stub's machine.
TEST_P(TerminalRestore, APrintNeverWritesOntoItsOwnFile) {
  const ViewerStub stub = UnderEmulator(GetParam());
  if (!stub.missing.empty()) GTEST_SKIP() << stub.missing;
  ScratchDir dir;
  const std::string program = dir.File("doc");
  WriteDocumentProgram(program, NumberedLines(60), stub);
  const std::string bytes = ReadWholeFile(program);
  ASSERT_EQ(::link(program.c_str(), dir.File("hard-link").c_str()), 0);
  ASSERT_EQ(::symlink(program.c_str(), dir.File("symbolic-link").c_str()), 0);
  struct Case {
    const char* name;
    std::string started;   // the name it is started by
    std::string appendTo;  // the file its standard output is appended to, or ""
    std::string device;
  };
  const Case cases[] = {
      {"its path", program, "", program},
      {"a hard link", program, "", dir.File("hard-link")},
      {"a symbolic link", dir.File("symbolic-link"), "", dir.File("symbolic-link")},
      {"its standard output appended to it", program, program, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRun run(c.started, stub, c.appendTo);
    TmuxSession& pane = run.Pane();
    ASSERT_TRUE(pane.WaitFor("ESC to exit"));
    pane.SendKeys({"p"});
    ASSERT_TRUE(pane.WaitFor("DEVICE: PRN"));
    pane.SendKeys({"C-y"});
    if (!c.device.empty()) pane.SendKeys({"-l", c.device});
    pane.SendKeys({"Enter"});
    ASSERT_TRUE(pane.WaitFor("ESC to exit"));
    pane.SendKeys({"End"});
    EXPECT_TRUE(pane.WaitFor("Line 60"));
    pane.SendKeys({"Escape"});
    EXPECT_EQ(pane.WaitForExit(), 0);
    EXPECT_EQ(ReadWholeFile(program), bytes);
  }
}

// A document program in `dir` of more than a pipe holds, so that a print of it to a FIFO is still
// writing when the FIFO is full, or when its reader has gone.
std::string WriteDocumentLongerThanAPipe(const ScratchDir& dir) {
  const std::string program = dir.File("doc");
  std::vector<std::string> lines = NumberedLines(3000);
  for (std::string& line : lines) line += std::string(100, '.');
  WriteDocumentProgram(program, lines);
  return program;
}

// P, then `name` typed at the DEVICE prompt in place of "PRN", then Enter.
void PrintTo(TmuxSession& pane, const std::string& name) {
  pane.SendKeys({"p"});
  ASSERT_TRUE(pane.WaitFor("DEVICE: PRN"));
  pane.SendKeys({"-l", name});
  pane.SendKeys({"Enter"});
}

// A reader that goes away while the document is printed to its FIFO: the failed write is the
// run-time error EPIPE, not the end by SIGPIPE, and the terminal comes back.
TEST(PrintRestore, PrintingToAFifoWhoseReaderGoesAwayIsARuntimeError) {
  ScratchDir dir;
  const std::string program = WriteDocumentLongerThanAPipe(dir);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  RestoreRun run(program, ViewerStubs().front());
  ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
  RunCommand("(head -c 10 " + ShellQuote(fifo) + " > /dev/null 2>&1 &)");
  PrintTo(run.Pane(), fifo);
  ASSERT_EQ(run.Pane().WaitForExit(), EPIPE);
  EXPECT_TRUE(run.Pane().WaitFor("Runtime error 032 at ", 1000));
  EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
  EXPECT_EQ(Trimmed(run.Pane().Tmux("display -p '#{cursor_flag}'")), "1") << "cursor hidden";
}

// A print to a FIFO whose reader never reads cannot go on once the FIFO is full: a Ctrl-Break
// (SIGINT) or an Esc then ends the print, and the viewer goes on with the status line back. The
// break is kept as every break (the exit shows ^C, 255); the Esc ends nothing else; a key typed
// before it is read by the key loop afterwards.
TEST(PrintRestore, PrintThatCannotGoOnEndsAtABreakOrAnEsc) {
  ScratchDir dir;
  const std::string program = WriteDocumentLongerThanAPipe(dir);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto breakByKill = [&program] { SignalTheProgram(program, SIGINT); };
  struct StopCase {
    const char* name;
    std::function<void(TmuxSession&)> stop;
    const char* topRow;  // after the print
    int exitCode;
  };
  const StopCase cases[] = {
      {"a break", [&](TmuxSession&) { breakByKill(); }, "Line 1", 255},
      {"Down, then an Esc", [](TmuxSession& pane) { pane.SendKeys({"Down", "Escape"}); }, "Line 2", 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never read
    ASSERT_GE(reader, 0);
    RestoreRun run(program, ViewerStubs().front());
    ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
    PrintTo(run.Pane(), fifo);
    int held = 0;
    for (int waited = 0; waited < 5000 && held < ::fcntl(reader, F_GETPIPE_SZ); waited += 20) {
      usleep(20 * 1000);
      ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
    }
    ASSERT_EQ(held, ::fcntl(reader, F_GETPIPE_SZ)) << "the print did not fill the FIFO";
    EXPECT_TRUE(run.Pane().WaitFor("DEVICE: " + fifo));  // the print goes on, blocked

    c.stop(run.Pane());
    ASSERT_TRUE(run.Pane().WaitFor("ESC to exit"));
    EXPECT_TRUE(run.Pane().WaitFor(std::string(c.topRow) + ".")) << "the key typed before the Esc is lost";
    EXPECT_EQ(Trimmed(run.Pane().Capture().at(0)).substr(0, std::strlen(c.topRow) + 1), std::string(c.topRow) + ".");
    run.Pane().SendKeys({"Escape"});
    EXPECT_EQ(run.Pane().WaitForExit(), c.exitCode);
    EXPECT_EQ(run.ModesAfter(), run.ModesBefore());
    ::close(reader);
  }
}

INSTANTIATE_TEST_SUITE_P(EachTarget, TerminalRestore, ::testing::ValuesIn(ViewerStubs()),
                         [](const auto& test) { return TargetName(test.param); });

}  // namespace
}  // namespace selfdoc::testing
