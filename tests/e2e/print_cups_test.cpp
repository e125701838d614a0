// Printing through a real CUPS scheduler to a printer on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cups_scheduler.hpp"
#include "document/doc_format.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

using namespace std::chrono_literals;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The viewer's program image followed by a document of `lines`.
std::string SelfDisplayingFile(const std::vector<std::string>& lines) {
  const std::string viewer = ReadWholeFile(SELFDOC_VIEW_BIN);
  const auto readAt = [&viewer](uint64_t offset, void* dest, std::size_t count) {
    if (offset + count > viewer.size()) throw std::runtime_error("viewer too short");
    std::memcpy(dest, viewer.data() + offset, count);
  };
  std::string data;
  for (const auto& line : lines) data += line + '\0';
  const auto header = EncodeDocHeader({.BodyAttr = 0x1E,
                                       .BarAttr = 0x70,
                                       .LineCount = static_cast<uint16_t>(lines.size()),
                                       .DataSize = static_cast<int32_t>(data.size())});
  return viewer.substr(0, FindImageEnd(readAt)) + std::string(header.begin(), header.end()) + data;
}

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
    chmod(path.c_str(), 0755);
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
  const std::vector<std::string> lines = {"First line", "Box \xC9\xCD\xBB and caf\x82", "", "\x1B[2J stays raw"};
  const std::string program = WriteFile("doc", SelfDisplayingFile(lines));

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

  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  EXPECT_EQ(printout, expected + "\x0c");
}

}  // namespace
}  // namespace selfdoc::testing
