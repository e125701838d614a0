// Printing through a real CUPS scheduler to a printer on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cups_scheduler.hpp"
#include "scratch_dir.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

using namespace std::chrono_literals;

class PrintCupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!scheduler_.Started()) GTEST_SKIP() << "no CUPS scheduler: " << scheduler_.WhyNotStarted();
    const std::string problem = scheduler_.AddDefaultRawQueue("selfdoc", printer_.Port());
    ASSERT_EQ(problem, "") << scheduler_.LogTail();
  }

  // The bytes of the next job the printer receives; a failure when none arrives.
  std::string NextPrintout() {
    const auto job = printer_.WaitForJob(30s);
    if (!job) ADD_FAILURE() << "nothing reached the printer\n" << scheduler_.LogTail();
    return job.value_or("");
  }

  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = scheduler_.Directory() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  LoopbackPrinter printer_;    // outlives the scheduler, which prints to it
  CupsScheduler scheduler_;
};

TEST_F(PrintCupsTest, LpDeliversEveryByteUnchanged) {
  std::string bytes = "first line\r\n";
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  bytes += "\r\n\x0c";
  const std::string input = WriteFile("input", bytes);

  const auto lp = scheduler_.RunClient("lp < " + input);
  ASSERT_EQ(lp.status, 0) << lp.output;
  EXPECT_EQ(NextPrintout(), bytes);
}

TEST_F(PrintCupsTest, ViewerPrintsTheDocumentToPrn) {
  const std::string text = "First line\nBox ╔═╗ and café\n\nlast line\n";
  const std::string printed = "First line\r\nBox \xC9\xCD\xBB and caf\x82\r\n\r\nlast line\r\n\x0c";
  const std::string program = scheduler_.Directory() + "/doc";
  const std::string pack = ShellQuote(SELFDOC_PACK_BIN) + " pack " + ShellQuote(WriteFile("doc.txt", text)) +
                           " -o " + ShellQuote(program) + " --stub=" + ShellQuote(SELFDOC_VIEW_BIN);
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

  TmuxSession viewer(program, 80, 25, scheduler_.ClientEnvironment());
  ASSERT_TRUE(viewer.WaitFor("First line"));
  viewer.SendKeys({"p"});
  ASSERT_TRUE(viewer.WaitFor("DEVICE: PRN"));
  viewer.SendKeys({"Enter"});
  const std::string printout = NextPrintout();
  // The status line is back once the spooler has ended; what the spooler said is not shown.
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  for (const auto& row : viewer.Capture()) EXPECT_EQ(row.find("request id"), std::string::npos) << row;
  viewer.SendKeys({"Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);

  // Each line's bytes with CR LF, one form feed, nothing else.
  EXPECT_EQ(printout, printed);
}

// The viewer at P and Enter (the offered "PRN"), with the CUPS clients pointed by `environment` at
// a print service that cannot take the job: the print fails silently, as a device that cannot be
// opened does, and the viewer goes on to its Esc.
void ExpectPrnFailsSilently(const std::string& directory, const std::vector<std::string>& environment) {
  const std::string program = directory + "/doc";
  std::ofstream(directory + "/doc.txt") << "First line\nlast line\n";
  const std::string pack = ShellQuote(SELFDOC_PACK_BIN) + " pack " + ShellQuote(directory + "/doc.txt") + " -o " +
                           ShellQuote(program) + " --stub=" + ShellQuote(SELFDOC_VIEW_BIN);
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
  TmuxSession viewer(program, 80, 25, environment);
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  viewer.SendKeys({"p"});
  ASSERT_TRUE(viewer.WaitFor("DEVICE: PRN"));
  viewer.SendKeys({"Enter"});
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  viewer.SendKeys({"Down", "Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

// lp pointed at a scheduler address where none runs.
TEST(PrintWithoutService, PrnWithNoSchedulerFailsSilently) {
  ScratchDir dir;
  ExpectPrnFailsSilently(dir.Path(), {"CUPS_SERVER=" + dir.File("no-scheduler.sock"),
                                      "CUPS_SERVERROOT=" + dir.Path(), "HOME=" + dir.Path()});
}

TEST(PrintWithoutService, PrnWithASchedulerButNoDestinationFailsSilently) {
  CupsScheduler scheduler;
  if (!scheduler.Started()) GTEST_SKIP() << "no CUPS scheduler: " << scheduler.WhyNotStarted();
  ExpectPrnFailsSilently(scheduler.Directory(), scheduler.ClientEnvironment());
}

}  // namespace
}  // namespace selfdoc::testing
