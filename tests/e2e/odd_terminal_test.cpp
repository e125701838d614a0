// Terminals at the edges: none, one that cannot place its cursor (both get the text), two rows, more than 255 columns,
// a locale without UTF-8, the colour settings, one that hangs up; and a document holding every byte
// value, which must reach the terminal only as glyphs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "program_file.hpp"
#include "tmux_session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

// The columns a UTF-8 text takes, one for each character.
int Columns(const std::string& text) {
  int columns = 0;
  for (const char c : text) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return columns;
}

class OddTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDocumentProgram(program_, {"Line 1", "Line 2", "Line 3"}); }

  ScratchDir dir_;
  const std::string program_ = dir_.File("doc");
};

// Where there is no screen to show the document on, the reader gets its text on the standard
// output, the bytes `selfdoc extract` gives (ASCII stand-ins without a UTF-8 locale), with nothing
// on the standard error and exit code 0, also when the reader stops reading after one line. A load
// failure stays what it is.
TEST_F(OddTerminalTest, WithoutAScreenTheTextGoesToTheStandardOutput) {
  std::vector<std::string> lines = NumberedLines(3000);  // more than a pipe holds
  lines[0] = "Box \xC9\xCD\xBB and caf\x82 \x0D";
  const std::string document = dir_.File("long");
  WriteDocumentProgram(document, lines);
  const std::string out = dir_.File("stdout"), err = dir_.File("stderr"), status = dir_.File("status");
  const std::string extract = RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " extract " + ShellQuote(document) + " -o -");
  const std::string firstLine = extract.substr(0, extract.find('\n') + 1);
  ASSERT_EQ(firstLine, "Box ╔═╗ and café ♪\n");
  const std::string ascii = "Box +=+ and cafe " + std::string(1, AsciiStandIn(0x0D)) + "\n" + extract.substr(firstLine.size());
  const std::string toOut = " < /dev/null > " + ShellQuote(out) + " 2> " + ShellQuote(err);
  // Without a controlling terminal, the program's exit code left in `status`.
  const auto noTerminal = [&](const std::string& command) {
    return "setsid -w sh -c " + ShellQuote(command + "; echo $? > " + ShellQuote(status));
  };
  const std::string run = ShellQuote(document);
  const struct {
    const char* name;
    std::string command;
    bool onATerminal;  // run in a terminal (tmux), its exit code the pane's
    std::string text;
    int exitCode;
  } cases[] = {
      {"no controlling terminal, into a file", noTerminal(run + toOut), false, extract, 0},
      {"no controlling terminal, into head -1",
       "setsid -w sh -c " + ShellQuote("{ " + run + " < /dev/null 2> " + ShellQuote(err) + "; echo $? > " +
                                       ShellQuote(status) + "; } | head -1 > " + ShellQuote(out)),
       false, firstLine, 0},
      {"no controlling terminal, a locale without UTF-8", noTerminal("LC_ALL=C " + run + toOut), false, ascii, 0},
      {"the bare viewer, no controlling terminal", noTerminal(ShellQuote(SELFDOC_VIEW_BIN) + toOut), false,
       "Runtime error 100 at 0000:0000.\r\n", 100},
      {"TERM=dumb", "TERM=dumb " + run + toOut, true, extract, 0},
      {"TERM unset", "env -u TERM " + run + toOut, true, extract, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(status.c_str());
    int exitCode = -1;
    if (c.onATerminal) {
      TmuxSession pane(c.command);
      exitCode = pane.WaitForExit();
    } else {
      ASSERT_EQ(std::system(c.command.c_str()), 0);
      exitCode = std::stoi(ReadWholeFile(status));
    }
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(ReadWholeFile(out), c.text);
    EXPECT_EQ(ReadWholeFile(err), "");
  }
}

TEST_F(OddTerminalTest, TwoRowsShowOneDocumentRowAndTheStatusRow) {
  TmuxSession pane(program_, 80, 2);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  EXPECT_EQ(Trimmed(pane.Capture().at(0)), "Line 1");
  pane.SendKeys({"Down"});
  EXPECT_TRUE(pane.WaitFor("Line 2"));
  EXPECT_EQ(Trimmed(pane.Capture().at(0)), "Line 2");
  pane.SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 0);
}

TEST_F(OddTerminalTest, WiderThan255ColumnsUses255) {
  std::string line;
  while (line.size() < 300) line += "0123456789";
  WriteDocumentProgram(program_, {line});
  TmuxSession pane(program_, 300, 25);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(Trimmed(rows.at(0)), line.substr(0, 255));
  // The status line is centred in the 255 columns: as many blanks before it as after it there.
  const std::string status = Trimmed(rows.at(24));
  const int before = static_cast<int>(status.find_first_not_of(' '));
  const int after = 255 - Columns(status);
  EXPECT_LE(std::abs(before - after), 1) << status;
}

// The locale's name decides, whatever the C library would make of it: with none set, and with
// one whose name says another character set, the stand-ins too.
TEST_F(OddTerminalTest, LocaleWithoutUtf8ShowsAsciiStandIns) {
  WriteDocumentProgram(program_, {"\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"});
  for (const char* locale : {"LANG=C LC_ALL=C", "-u LC_ALL -u LC_CTYPE -u LANG", "-u LC_ALL -u LC_CTYPE LANG=de_DE.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    TmuxSession pane("env " + std::string(locale) + " " + ShellQuote(program_));
    ASSERT_TRUE(pane.WaitFor("ESC to exit"));
    const std::vector<std::string> rows = pane.Capture();
    EXPECT_EQ(Trimmed(rows.at(0)), "+-+");
    EXPECT_EQ(Trimmed(rows.at(1)), "| |");
    EXPECT_EQ(Trimmed(rows.at(2)), "+-+");
    for (const std::string& row : rows) {
      EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](char c) { return c >= ' ' && c <= '~'; })) << row;
    }
  }
}

// Every byte but NUL, in rows of 51, then escape sequences that would change the terminal if they
// reached it raw: a new window title, an erased screen, a full reset.
TEST_F(OddTerminalTest, EveryByteValueShowsAsItsGlyphAndChangesNothing) {
  std::vector<std::string> lines;
  for (int first = 1; first < 256; first += 51) {
    std::string line;
    for (int byte = first; byte < first + 51; ++byte) line += static_cast<char>(byte);
    lines.push_back(line);
  }
  lines.insert(lines.end(), {"\x1B]0;title\x07", "\x1B[2J", "\x1B" "c"});
  WriteDocumentProgram(program_, lines);

  const std::string before = dir_.File("before"), after = dir_.File("after");
  TmuxSession pane("printf '\\033]2;untouched\\033\\\\'; stty -g > " + before + "; " + ShellQuote(program_) +
                   "; stty -g > " + after);
  ASSERT_TRUE(pane.WaitFor("ESC to exit"));
  const std::vector<std::string> rows = pane.Capture();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string glyphs;
    for (const char byte : lines[i]) glyphs += GlyphUtf8(static_cast<uint8_t>(byte));
    EXPECT_EQ(Trimmed(rows.at(i)), Trimmed(glyphs)) << "row " << i + 1;
  }
  EXPECT_EQ(Trimmed(pane.Tmux("display -p '#{pane_title}'")), "untouched");
  pane.SendKeys({"Escape"});
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(before));
  EXPECT_EQ(Trimmed(pane.Tmux("display -p '#{pane_title}'")), "untouched");
}

// The colours a run sends, as tmux keeps them: 16 colours, the exact palette where COLORTERM says
// the terminal takes it, and none at all for NO_COLOR or a terminal without colours.
TEST_F(OddTerminalTest, ColoursFollowNoColorTermAndColorTerm) {
  struct Case {
    const char* setting;
    const char* firstRow;   // how row 1 starts: the body in yellow on blue, or its monochrome look
    const char* statusRow;  // how the status row's text starts: black on light grey, or reverse
  };
  const Case cases[] = {
      {"COLORTERM=", "\x1B[93m\x1B[44mLine 1", "\x1B[30m\x1B[47m   "},
      {"COLORTERM=truecolor", "\x1B[38;2;255;255;85m\x1B[48;2;0;0;170mLine 1", "\x1B[38;2;0;0;0m\x1B[48;2;170;170;170m   "},
      {"NO_COLOR=1", "\x1B[1mLine 1", "7m\x1B[39m\x1B[49m   "},
      {"TERM=vt100", "\x1B[1mLine 1", "7m\x1B[39m\x1B[49m   "},
  };
  for (const Case& c : cases) {
    TmuxSession pane(program_, 80, 25, {c.setting});
    ASSERT_TRUE(pane.WaitFor("ESC to exit")) << c.setting;
    const std::vector<std::string> rows = pane.Capture(true);
    EXPECT_EQ(rows.at(0).rfind(c.firstRow, 0), 0u) << c.setting << ": " << rows.at(0);
    EXPECT_NE(rows.at(24).find(c.statusRow), std::string::npos) << c.setting << ": " << rows.at(24);
    pane.SendKeys({"Escape"});
    EXPECT_EQ(pane.WaitForExit(), 0) << c.setting;
  }
}

// The viewer on a terminal of the test's own, which the test then hangs up by closing its end.
class HungUpTerminal {
 public:
  HungUpTerminal(const std::string& program, bool blockHangUpSignal) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ::ptsname(master_);
    const char* const argv[] = {program.c_str(), nullptr};
    const char* const envp[] = {"TERM=xterm-256color", "LANG=C.UTF-8", nullptr};
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    pid_ = ::fork();
    if (pid_ == 0) {
      // The new session's first terminal becomes its controlling terminal.
      ::setsid();
      const int tty = ::open(slave.c_str(), O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
      if (blockHangUpSignal) ::sigprocmask(SIG_BLOCK, &hangUp, nullptr);
      ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
      ::_exit(127);
    }
  }
  ~HungUpTerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    HangUp();
  }
  HungUpTerminal(const HungUpTerminal&) = delete;
  HungUpTerminal& operator=(const HungUpTerminal&) = delete;

  // Reads what the viewer writes until `text` has come, for up to five seconds.
  bool WaitForOutput(const std::string& text) {
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pid_ > 0 && output.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      char buffer[4096];
      if (::poll(&ready, 1, 50) == 1) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return output.find(text) != std::string::npos;
  }
  void HangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // How the viewer ended, or -1 when it is still running after `timeoutMs`.
  int WaitForEnd(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      ::usleep(10000);
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
};

TEST_F(OddTerminalTest, TerminalThatHangsUpEndsTheViewer) {
  // With SIGHUP blocked, only the read of the terminal can notice that it is gone.
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "SIGHUP blocked" : "SIGHUP delivered");
    HungUpTerminal terminal(program_, blocked);
    ASSERT_TRUE(terminal.WaitForOutput("ESC to exit"));
    terminal.HangUp();
    const int status = terminal.WaitForEnd(2000);
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  }
}

}  // namespace
}  // namespace selfdoc::testing
