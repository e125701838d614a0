// Printing through a real CUPS scheduler to a printer on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cups_scheduler.hpp"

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

}  // namespace
}  // namespace selfdoc::testing
