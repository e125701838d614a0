// The real viewer in a real terminal (tmux): the first page, the keys, the search and the exit,
// for the stub of each target (cross-built ones under their emulator).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "program_file.hpp"
#include "tmux_session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

// The stub with the lines appended, as a program in a scratch folder of the test run.
std::string PackByHand(const std::vector<std::string>& lines, const ViewerStub& stub = ViewerStubs().front()) {
  static ScratchDir scratch;
  static int counter = 0;
  const std::string path = scratch.File("doc-" + std::to_string(++counter));
  WriteDocumentProgram(path, lines, stub);
  return path;
}

class ViewerInTmux : public ::testing::TestWithParam<ViewerStub> {
 protected:
  void SetUp() override {
    if (!GetParam().missing.empty()) GTEST_SKIP() << GetParam().missing;
  }
  std::string Pack(const std::vector<std::string>& lines) { return PackByHand(lines, GetParam()); }
  std::string Run(const std::string& file) { return GetParam().Command(file); }
};

TEST_P(ViewerInTmux, WorkedExampleShowsGlyphsAndColoursAndExitsClean) {
  const std::string file = Pack({"Hi", "\xC4\xC4\xC4"});
  // The pane's shell records the terminal settings before and after the viewer.
  TmuxSession tmux("stty -g > " + file + ".before; " + Run(file) + "; code=$?; stty -g > " + file +
                   ".after; exit $code");
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const auto rows = tmux.Capture();
  EXPECT_EQ(Trimmed(rows[0]), "Hi");
  EXPECT_EQ(Trimmed(rows[1]), "───");
  EXPECT_EQ(rows[24], "   " + ShownKeyHelp + "    ");
  const auto coloured = tmux.Capture(true);
  EXPECT_NE(coloured[0].find("\x1B[93m\x1B[44mHi"), std::string::npos) << coloured[0];  // yellow on blue
  EXPECT_NE(coloured[24].find("\x1B[30m\x1B[47m"), std::string::npos) << coloured[24];  // black on light grey

  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  // The normal screen is back as the viewer found it, with the start-up message.
  const auto screenAfter = tmux.Capture();
  EXPECT_EQ(Trimmed(screenAfter[0]), "Working ...");
  for (std::size_t i = 1; i < screenAfter.size(); ++i) EXPECT_EQ(Trimmed(screenAfter[i]), "") << i;
  const std::string settingsBefore = ReadWholeFile(file + ".before");
  const std::string settingsAfter = ReadWholeFile(file + ".after");
  EXPECT_FALSE(settingsBefore.empty());
  EXPECT_EQ(settingsBefore, settingsAfter);
  EXPECT_EQ(Trimmed(tmux.Tmux("display -p '#{cursor_flag}'")), "1");
}

TEST_P(ViewerInTmux, DownPgDnAndEndShowTheRightLines) {
  TmuxSession tmux(Run(Pack(NumberedLines(100))));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Line 25"));
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "Line 2");
  tmux.SendKeys({"PgDn"});
  ASSERT_TRUE(tmux.WaitFor("Line 26 "));
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "Line 26");
  tmux.SendKeys({"End"});
  ASSERT_TRUE(tmux.WaitFor("Line 100"));
  const auto rows = tmux.Capture();
  EXPECT_EQ(Trimmed(rows[0]), "Line 77");
  EXPECT_EQ(Trimmed(rows[23]), "Line 100");
  EXPECT_NE(rows[24].find("ESC to exit"), std::string::npos);
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_P(ViewerInTmux, FindShowsTheMatchOnRow13Highlighted) {
  std::vector<std::string> lines = NumberedLines(200);
  lines[119] = "here is the Needle we want";
  TmuxSession tmux(Run(Pack(lines)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitFor("FIND:"));
  tmux.SendKeys({"-l", "needle"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Needle we want"));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const auto rows = tmux.Capture();
  EXPECT_EQ(Trimmed(rows[12]), "here is the Needle we want");
  // The match is in the reverse of yellow on blue: brown (ANSI 3) on... intensity kept: bright blue
  // on brown.
  const auto coloured = tmux.Capture(true);
  EXPECT_NE(coloured[12].find("\x1B[94m\x1B[43mNeedle"), std::string::npos) << coloured[12];
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

// 40,000 lines of a real text, in the extended form: End, PgUp from the end, a search from there
// that finds the match near the end (the licence's line 208 in its last copy, the document's line
// 39,974), and Home, each on its lines.
TEST_P(ViewerInTmux, FortyThousandLinesEndPgUpASearchNearTheEndAndHome) {
  const DocLines lines = RepeatedLicence(40000);
  const auto expectRows = [&](const std::vector<std::string>& rows, int topLine) {
    for (int row = 0; row < 24; ++row) {
      EXPECT_EQ(Trimmed(rows[static_cast<std::size_t>(row)]), Trimmed(lines[static_cast<std::size_t>(topLine + row - 1)]))
          << "top line " << topLine << ", row " << row + 1;
    }
  };
  TmuxSession tmux(Run(Pack(lines)));
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.SendKeys({"End"});
  ASSERT_TRUE(tmux.WaitFor("d) If the work has interactive user interfaces"));
  expectRows(tmux.Capture(), 39977);
  tmux.SendKeys({"PgUp"});
  ASSERT_TRUE(tmux.WaitFor("When you convey a covered work, you waive"));
  expectRows(tmux.Capture(), 39953);
  tmux.SendKeys({"f"});
  ASSERT_TRUE(tmux.WaitFor("FIND:"));
  tmux.SendKeys({"-l", "conveying modified"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  expectRows(tmux.Capture(), 39974 - 12);
  EXPECT_EQ(Trimmed(tmux.Capture()[12]), "  5. Conveying Modified Source Versions.");
  tmux.SendKeys({"Home"});
  ASSERT_TRUE(tmux.WaitFor("GNU GENERAL PUBLIC LICENSE"));
  expectRows(tmux.Capture(), 1);
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachTarget, ViewerInTmux, ::testing::ValuesIn(ViewerStubs()),
                         [](const auto& test) { return TargetName(test.param); });

TEST(ViewerBreakInTmux, CtrlBreakBeepsAndTheExitShowsCaretC) {
  const std::string file = PackByHand(NumberedLines(30));
  TmuxSession tmux("exec " + file);
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  const std::string pid = RunCommand("pgrep -f '^" + file + "$'");
  ASSERT_FALSE(pid.empty());
  RunCommand("kill -INT " + pid);
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Line 25"));  // the viewer runs on
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 255);
  // "^C" on the normal screen, under the start-up message.
  EXPECT_EQ(Trimmed(tmux.Capture()[0]), "Working ...");
  EXPECT_EQ(Trimmed(tmux.Capture()[1]), "^C");
}

// Keys without a command typed in a burst (a paste that the terminal does not mark) ring the
// terminal's bell once each, though they change nothing on the screen, and the viewer does not
// wait for the bells.
TEST(ViewerBellInTmux, BurstOfUnboundKeysRingsTheBellOnceEach) {
  const std::string file = PackByHand(NumberedLines(30));
  ScratchDir dir;
  const std::string output = dir.File("output");
  TmuxSession tmux("exec " + file);
  ASSERT_TRUE(tmux.WaitFor("ESC to exit"));
  tmux.Tmux("pipe-pane -o " + ShellQuote("cat >> " + ShellQuote(output)));
  tmux.SendKeys({"-l", std::string(50, 'q')});
  const auto bells = [&output] {
    const std::string bytes = ReadWholeFile(output);
    return std::count(bytes.begin(), bytes.end(), '\a');
  };
  for (int waited = 0; waited < 5000 && bells() < 50; waited += 20) usleep(20 * 1000);
  EXPECT_EQ(bells(), 50) << "the bells did not go out with the frame after the keys";
  tmux.SendKeys({"Escape"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(bells(), 50);
}

}  // namespace
}  // namespace selfdoc::testing
