// The selfdoc tool as users run it: its command line, and the files it makes opened by the real
// viewer in tmux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux_session.hpp"

namespace selfdoc {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;

class PackE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-pack-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs selfdoc with the arguments (already quoted for sh); its standard output and error, then
  // "exit N".
  static std::string Selfdoc(const std::string& arguments) {
    return RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " " + arguments + " 2>&1; echo \"exit $?\"");
  }

  std::string dir_;
};

std::string WithoutTrailingBlanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(PackE2eTest, TheViewerShowsWhatWasPacked) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> rows;  // rows 1 to 24 as the viewer should show them
  };
  const Case cases[] = {
      {"accents, box drawing, pictures and a tab",
       "Grüße aus Köln, señor García\r\n╔════╗\n║ ñç ║\n╚════╝\n\n☺ ♪ ⌂ ←\na\tb",
       {"Grüße aus Köln, señor García", "╔════╗", "║ ñç ║", "╚════╝", "", "☺ ♪ ⌂ ←", "a       b"}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string program = dir_ + "/doc";
    // No --stub: the viewer is found beside the tool.
    ASSERT_EQ(Selfdoc("pack " + ShellQuote(WriteFile("doc.txt", c.text)) + " -o " + ShellQuote(program)),
              "exit 0\n");

    TmuxSession viewer(program, 80, 25);
    ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
    if (!c.rows.empty()) {
      ASSERT_TRUE(viewer.WaitFor(c.rows.back()));
    }
    const std::vector<std::string> screen = viewer.Capture();
    ASSERT_EQ(screen.size(), 25u);
    for (std::size_t row = 0; row < 24; ++row) {
      const std::string expected = row < c.rows.size() ? c.rows[row] : "";
      EXPECT_EQ(WithoutTrailingBlanks(screen[row]), expected) << "row " << row + 1;
    }
    EXPECT_NE(screen[24].find("ESC to exit"), std::string::npos);
    viewer.SendKeys({"Escape"});
    EXPECT_EQ(viewer.WaitForExit(), 0);
  }
}

TEST_F(PackE2eTest, CommandLineAnswersWithMessagesAndExitCodes) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\ntwo\n"));
  const std::string bad = WriteFile("bad.txt", "fine\nno \x1B here\n");
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed + " --body 'white on red' --bar 3F"), "exit 0\n");

  const std::pair<std::string, std::string> cases[] = {
      {"extract " + packed, "one\ntwo\nexit 0\n"},
      {"pack " + ShellQuote(bad) + " -o " + packed,
       "selfdoc: " + bad + ":2:4: control character U+001B (--replace stores \"?\" instead)\nexit 1\n"},
      {"pack " + input + " -o " + packed + " --stub " + ShellQuote(dir_ + "/none"),
       "selfdoc: viewer stub " + dir_ +
           "/none: No such file or directory; give its path with --stub PATH\nexit 1\n"},
      {"pack " + input,
       "selfdoc: missing -o OUTPUT\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack -o " + packed,
       "selfdoc: missing INPUT\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --tab x",
       "selfdoc: --tab: 'x' is not a number of columns from 0 to 65534\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"info " + packed + " extra",
       "selfdoc: unexpected argument 'extra'\nTry 'selfdoc info --help' for more information.\nexit 2\n"},
      {"extract --bogus " + packed,
       "selfdoc: unrecognized option '--bogus'\nTry 'selfdoc extract --help' for more information.\nexit "
       "2\n"},
      {"", "selfdoc: missing command\nTry 'selfdoc --help' for more information.\nexit 2\n"},
  };
  for (const auto& [arguments, expected] : cases) EXPECT_EQ(Selfdoc(arguments), expected) << arguments;

  const std::pair<std::string, std::string> helps[] = {
      {"--help", "Usage: selfdoc COMMAND [ARGUMENT]...\n"},
      {"pack --help", "Usage: selfdoc pack INPUT -o OUTPUT [OPTION]...\n"},
      {"info -h", "Usage: selfdoc info FILE\n"},
      {"extract --help", "Usage: selfdoc extract FILE [-o OUT]\n"},
  };
  for (const auto& [arguments, usage] : helps) {
    const std::string help = Selfdoc(arguments);
    EXPECT_TRUE(help.starts_with(usage) && help.ends_with("\nexit 0\n")) << help;
  }

  const std::string info = Selfdoc("info " + packed);
  EXPECT_NE(info.find("BodyAttr:     0x4F (white on red)\nBarAttr:      0x3F (white on cyan)\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("data:         matches the header\nexit 0\n"), std::string::npos) << info;
  const std::string bare = Selfdoc("info " + ShellQuote(SELFDOC_VIEW_BIN));
  EXPECT_NE(bare.find(": carries no document: no DocHeader behind its program image"), std::string::npos)
      << bare;
  EXPECT_TRUE(bare.ends_with("\nexit 1\n")) << bare;
}

}  // namespace
}  // namespace selfdoc
