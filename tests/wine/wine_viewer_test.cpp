// The Windows viewer under wine, in tmux: documents packed behind the real Windows program, their
// keys typed in a terminal, their exit codes and printed files checked.
//
// Wine's console for a terminal (wine 8) keeps no virtual-terminal state: it puts each byte that
// the program writes, escape sequences included, into a cell of its own screen buffer and passes
// the cells on to the terminal, breaking the rows where its buffer's rows end. The terminal's
// screen is therefore no picture of the page. These tests read what the viewer wrote instead: the
// bytes that reach the terminal, less wine's line breaks, in which the viewer's own runs of text
// stand unbroken. The viewer sends only the cells that change, so the documents are made for that:
// a filler line of one letter, where the text that must show has none of it, comes as one run.
//
// One wine prefix serves the whole run: made once at the start (wineboot takes seconds), with a
// wine server kept running so that each start is quick, and removed at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pack/packed_file.hpp"
#include "program_file.hpp"
#include "scratch_dir.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

// The prefix, the documents and the terminal logs of this run.
ScratchDir& RunFolder() {
  static ScratchDir folder;
  return folder;
}

std::vector<std::string> WineSettings() {
  return {"WINEPREFIX=" + RunFolder().File("prefix"), "WINEDEBUG=-all",
          // No Mono or Gecko installer, and no menu entries written into the home folder.
          "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d",
          // The wine server's socket folder, which would stay in /tmp.
          "TMPDIR=" + RunFolder().File("tmp")};
}

std::string WineCommand(const std::string& command) {
  std::string line = "env";
  for (const std::string& setting : WineSettings()) line += " " + ShellQuote(setting);
  return line + " " + command;
}

class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    std::filesystem::create_directory(RunFolder().File("tmp"));
    const std::string made = RunCommand(WineCommand("wineboot -i >/dev/null 2>&1; echo $?"));
    ASSERT_EQ(made, "0\n") << "wineboot could not make a prefix";
    // A server that stays until it is told to go: wine programs then start in a fraction of a second.
    RunCommand(WineCommand("wineserver -p"));
  }
  void TearDown() override { RunCommand(WineCommand("wineserver -k; ") + WineCommand("wineserver -w")); }
};
const auto* const prefix = ::testing::AddGlobalTestEnvironment(new WinePrefix);

std::string NewFile(const std::string& stem) {
  static int counter = 0;
  return RunFolder().File(stem + "-" + std::to_string(++counter));
}

// A document for Windows: the Windows viewer's image and the lines behind it.
std::string WindowsDocument(const std::vector<std::string>& lines) {
  const std::string path = NewFile("doc") + ".exe";
  std::ofstream(path, std::ios::binary) << ReadWholeFile(SELFDOC_WINDOWS_STUB) << EncodeDocument(lines, 0x1E, 0x70);
  return path;
}

// `count` lines of the filler letter.
std::vector<std::string> Filler(int count) { return std::vector<std::string>(count, std::string(60, 'x')); }

// A Windows program run by wine in a tmux window of 80 x 25, in the run's folder, with everything
// the terminal gets logged from the first byte on.
class WineRun {
 public:
  explicit WineRun(const std::string& program)
      : program_(program),
        log_(NewFile("terminal")),
        start_(NewFile("start")),
        tmux_("while [ ! -e " + ShellQuote(start_) + " ]; do sleep 0.02; done; cd " + ShellQuote(RunFolder().Path()) +
                  " && wine " + ShellQuote(program),
              80, 25, WineSettings()) {
    tmux_.Tmux("pipe-pane -o " + ShellQuote("cat >> " + ShellQuote(log_)));
    std::ofstream{start_};
  }

  // What the program wrote on the terminal so far, without the CR and LF bytes.
  std::string Output() const {
    std::string output = ReadWholeFile(log_);
    std::erase_if(output, [](char c) { return c == '\r' || c == '\n'; });
    return output;
  }

  // Waits until the output holds `text`; false on time-out.
  bool WaitForOutput(const std::string& text, int timeoutMs = 15000) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void SendKeys(const std::vector<std::string>& keys) { tmux_.SendKeys(keys); }
  int WaitForExit() { return tmux_.WaitForExit(15000); }

  // SIGINT to the program, which wine passes on as CTRL_C_EVENT, the event another process sends
  // with GenerateConsoleCtrlEvent. (The terminal's Ctrl-C would reach the shells around it too.)
  void Interrupt() {
    const std::string pid = RunCommand("pgrep -f " + ShellQuote("^" + program_ + "$"));
    ASSERT_FALSE(pid.empty());
    RunCommand("kill -INT " + pid);
  }

 private:
  std::string program_;
  std::string log_;
  std::string start_;
  TmuxSession tmux_;
};

const std::string StatusLine = "   " + ShownKeyHelp;

TEST(WindowsViewerUnderWine, ShowsTheFirstPageAndTheStatusLineAndPagesDown) {
  std::vector<std::string> lines = Filler(60);
  lines[0] = "First line of the document";
  for (int line = 25; line <= 48; ++line) lines[line - 1] = "PgDn shows line " + std::to_string(line);
  WineRun viewer(WindowsDocument(lines));
  ASSERT_TRUE(viewer.WaitForOutput(StatusLine)) << viewer.Output();
  EXPECT_TRUE(viewer.WaitForOutput("\x1B[0;93;44mFirst line of the document"));  // yellow on blue
  EXPECT_TRUE(viewer.WaitForOutput("\x1B[0;30;47m   ↑"));                         // black on light grey
  EXPECT_EQ(viewer.Output().find("PgDn shows"), std::string::npos);

  viewer.SendKeys({"PgDn"});
  EXPECT_TRUE(viewer.WaitForOutput("PgDn shows line 26"));
  EXPECT_TRUE(viewer.WaitForOutput("PgDn shows line 48"));
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

TEST(WindowsViewerUnderWine, FindsAndHighlightsTheText) {
  std::vector<std::string> lines = Filler(200);
  lines[119] = "here is the Needle we want";
  WineRun viewer(WindowsDocument(lines));
  ASSERT_TRUE(viewer.WaitForOutput(StatusLine));
  viewer.SendKeys({"f"});
  ASSERT_TRUE(viewer.WaitForOutput("FIND:"));
  viewer.SendKeys({"-l", "needle"});
  viewer.SendKeys({"Enter"});
  // The match's line on row 13, the match in the reverse of yellow on blue.
  EXPECT_TRUE(viewer.WaitForOutput("\x1B[13;1H\x1B[0;93;44mhere is the \x1B[0;94;43mNeedle\x1B[0;93;44m we want"))
      << viewer.Output();
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

TEST(WindowsViewerUnderWine, PrintsToAFileByteForByte) {
  WineRun viewer(WindowsDocument({"First line", "Box \xC9\xCD\xBB and caf\x82", "", "last line"}));
  ASSERT_TRUE(viewer.WaitForOutput(StatusLine));
  viewer.SendKeys({"p"});
  ASSERT_TRUE(viewer.WaitForOutput("DEVICE:"));
  viewer.SendKeys({"-l", "printed.txt"});
  viewer.SendKeys({"Enter"});
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile(RunFolder().File("printed.txt")),
            "First line\r\nBox \xC9\xCD\xBB and caf\x82\r\n\r\nlast line\r\n\x0C");
}

TEST(WindowsViewerUnderWine, PrintingToTheConsoleShowsControlBytesAsGlyphs) {
  WineRun viewer(WindowsDocument({"red? \x1B[31mno"}));
  ASSERT_TRUE(viewer.WaitForOutput(StatusLine));
  viewer.SendKeys({"p"});
  ASSERT_TRUE(viewer.WaitForOutput("DEVICE:"));
  viewer.SendKeys({"-l", "con"});
  viewer.SendKeys({"Enter"});
  EXPECT_TRUE(viewer.WaitForOutput("♀"));  // the form feed's glyph, at the end
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
  // The line on the page and the printed one, ESC as its glyph both times, never raw.
  const std::string output = viewer.Output();
  const std::size_t first = output.find("red? ←[31mno");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_NE(output.find("red? ←[31mno", first + 1), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1B[31m"), std::string::npos) << output;
}

TEST(WindowsViewerUnderWine, ABreakIsRecordedAndEndsTheRunWithCaretC) {
  WineRun viewer(WindowsDocument({"one line"}));
  ASSERT_TRUE(viewer.WaitForOutput(StatusLine));
  viewer.Interrupt();
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 255);
  EXPECT_TRUE(viewer.WaitForOutput("^C"));
}

TEST(WindowsViewerUnderWine, AViewerWithoutADocumentIsTheReadError100) {
  WineRun viewer(SELFDOC_WINDOWS_STUB);
  EXPECT_EQ(viewer.WaitForExit(), 100);
  EXPECT_TRUE(viewer.WaitForOutput("Working ..."));
  EXPECT_TRUE(viewer.WaitForOutput("Runtime error 100 at "));
}

TEST(WindowsViewerUnderWine, TooManyLinesIsTheMemoryMessageAndExitCode2) {
  const std::string path = NewFile("doc") + ".exe";
  std::string document = EncodeDocument({"a"}, 0x1E, 0x70);
  document[2] = '\xFF';  // LineCount 65,535
  document[3] = '\xFF';
  std::ofstream(path, std::ios::binary) << ReadWholeFile(SELFDOC_WINDOWS_STUB) << document;
  WineRun viewer(path);
  EXPECT_EQ(viewer.WaitForExit(), 2);
  EXPECT_TRUE(viewer.WaitForOutput("Working ..."));
  EXPECT_TRUE(viewer.WaitForOutput("ERROR!  Insufficient memory to initialize data!")) << viewer.Output();
}

TEST(WindowsViewerUnderWine, WithoutAConsoleTheViewerSaysSoAndEndsWithCode3) {
  // Without a terminal wine gives the program no console to open.
  const std::string program = WindowsDocument({"one line"});
  const std::string messages = NewFile("messages");
  EXPECT_EQ(RunCommand(WineCommand("wine " + ShellQuote(program)) + " </dev/null >" + ShellQuote(messages) +
                       " 2>&1; echo $?"),
            "3\n");
  EXPECT_EQ(ReadWholeFile(messages), "selfdoc-view: there is no console to show the document on\r\n");
}

TEST(WindowsViewerUnderWine, PackInfoAndExtractReadTheWindowsDocument) {
  const std::string text = RunFolder().File("notes.txt");
  std::ofstream(text, std::ios::binary) << "First line\nBox ╔═╗ and café\n";
  const std::string document = RunFolder().File("NOTES.EXE");
  const std::string pack = ShellQuote(SELFDOC_PACK_BIN) + " pack --target windows-x86_64 " + ShellQuote(text) +
                           " -o " + ShellQuote(document) + " 2>&1; echo $?";
  ASSERT_EQ(RunCommand(pack), "0\n");
  const std::string stub = ReadWholeFile(SELFDOC_WINDOWS_STUB);
  EXPECT_EQ(ReadWholeFile(document).substr(0, stub.size()), stub);
  const std::string info = RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " info " + ShellQuote(document));
  EXPECT_NE(info.find("target:       windows-x86_64\n"), std::string::npos) << info;
  EXPECT_NE(info.find("image end:    " + std::to_string(stub.size()) + " "), std::string::npos) << info;
  EXPECT_EQ(RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " extract " + ShellQuote(document)), ReadWholeFile(text));

  WineRun viewer(document);
  EXPECT_TRUE(viewer.WaitForOutput("Box ╔═╗ and café"));
  viewer.SendKeys({"M-x"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

}  // namespace
}  // namespace selfdoc::testing
