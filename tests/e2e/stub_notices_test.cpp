// Each viewer stub keeps, as plain text in its image, the copyright and licence notices of
// selfdoc and of what it is built from, so that every document passes them on; `selfdoc info`
// shows them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.hpp"
#include "tmux_session.hpp"

namespace selfdoc {
namespace {

using testing::ReadWholeFile;
using testing::RunCommand;
using testing::ScratchDir;
using testing::ShellQuote;

struct StubNotices {
  std::string target;
  std::string stub;
  std::vector<std::string> notices;  // the files of the notices it keeps, from the source tree
  std::string notKept;               // the notice of the other platform's C library
};

void PrintTo(const StubNotices& stub, std::ostream* out) { *out << stub.target; }

const std::string Linux[] = {"LICENSE", "packaging/notices/musl.txt", "packaging/notices/libgcc.txt",
                             "packaging/notices/unicode.txt"};
const std::string Windows[] = {"LICENSE", "packaging/notices/mingw-w64.txt", "packaging/notices/libgcc.txt",
                               "packaging/notices/unicode.txt"};

// The stubs this build made: the target, the file and the executable format of each.
struct BuiltStub {
  const char* target;
  const char* file;
  std::string_view headers;  // "ELF" (musl) or "PE" (the mingw-w64 runtime)
};
constexpr BuiltStub Built[] = {
#include "built_stubs.inc"
};

std::vector<StubNotices> BuiltStubs() {
  std::vector<StubNotices> stubs;
  for (const BuiltStub& built : Built) {
    std::string target = built.target;
    for (char& c : target) c = c == '-' ? '_' : c;  // a test name
    const bool windows = built.headers == "PE";
    const std::string* notices = windows ? Windows : Linux;
    stubs.push_back({target, built.file, {notices, notices + std::size(Linux)},
                     windows ? "packaging/notices/musl.txt" : "packaging/notices/mingw-w64.txt"});
  }
  return stubs;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text under "notices:" in a report of `selfdoc info`, its lines without their indentation.
std::string ShownNotices(const std::string& report) {
  const std::string heading = "\nnotices:\n";
  const std::size_t at = report.find(heading);
  if (at == std::string::npos) return "";
  std::string notices;
  for (std::size_t start = at + heading.size(); start < report.size();) {
    const std::size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start);
    notices += (line.starts_with("  ") ? line.substr(2) : line) + "\n";
    start = end + 1;
  }
  return notices;
}

class StubNoticesTest : public ::testing::TestWithParam<StubNotices> {
 protected:
  void SetUp() override {
#ifndef SELFDOC_STUBS_FOR_DISTRIBUTION
    GTEST_SKIP() << "the sanitizer builds keep a dynamic viewer";
#endif
  }
};

TEST_P(StubNoticesTest, EachDocumentOfTheStubCarriesThemAndInfoShowsThem) {
  const StubNotices& stub = GetParam();
  const ScratchDir dir;
  const std::string document = dir.File("document");
  ASSERT_EQ(RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " pack /dev/null -o " + ShellQuote(document) + " --stub " +
                       ShellQuote(stub.stub) + " 2>&1"),
            "");
  const std::string image = ReadWholeFile(stub.stub);
  const std::string shown = ShownNotices(RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " info " + ShellQuote(document)));
  for (const std::string& notice : stub.notices) {
    const std::string text = ReadWholeFile(SELFDOC_SOURCE_DIR "/" + notice);
    ASSERT_FALSE(text.empty()) << notice;
    EXPECT_TRUE(Contains(image, text)) << notice << " is not in " << stub.stub;
    EXPECT_TRUE(Contains(shown, text)) << notice << " is not among the notices shown:\n" << shown;
  }
  const std::string other = ReadWholeFile(SELFDOC_SOURCE_DIR "/" + stub.notKept);
  EXPECT_FALSE(Contains(image, other.substr(0, other.find('\n')))) << stub.notKept << " is in " << stub.stub;
}

INSTANTIATE_TEST_SUITE_P(EachTarget, StubNoticesTest, ::testing::ValuesIn(BuiltStubs()),
                         [](const auto& test) { return test.param.target; });

}  // namespace
}  // namespace selfdoc
