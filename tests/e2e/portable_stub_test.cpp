// The stubs documents carry are made for distribution: static, stripped, small, with their debug
// information beside them; a document runs where it finds nothing but itself and a terminal.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "program_file.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadElf(const std::string& options, const std::string& file) {
  return RunCommand("readelf -W " + options + " " + ShellQuote(file) + " 2>&1");
}

class DistributionStub : public ::testing::TestWithParam<ViewerStub> {
 protected:
  void SetUp() override {
#ifndef SELFDOC_STUBS_FOR_DISTRIBUTION
    GTEST_SKIP() << "the sanitizer builds keep a dynamic viewer";
#endif
  }
};

TEST_P(DistributionStub, IsStaticStrippedAndSmallWithItsDebugFileBeside) {
  const std::string& stub = GetParam().file;
  EXPECT_FALSE(Contains(ReadElf("--program-headers", stub), "INTERP")) << "it has a program interpreter";
  EXPECT_TRUE(Contains(ReadElf("--dynamic", stub), "There is no dynamic section")) << "it needs shared libraries";
  const std::string sections = ReadElf("--sections", stub);
  EXPECT_FALSE(Contains(sections, ".debug_")) << sections;
  EXPECT_FALSE(Contains(sections, ".symtab")) << sections;
  EXPECT_TRUE(Contains(ReadElf("--string-dump=.gnu_debuglink", stub),
                       std::filesystem::path(stub).filename().string() + ".debug"));
  EXPECT_LE(std::filesystem::file_size(stub), std::uintmax_t{SELFDOC_STUB_SIZE_LIMIT});
  EXPECT_TRUE(Contains(ReadElf("--sections", stub + ".debug"), ".debug_info")) << "no debug information beside it";
}

INSTANTIATE_TEST_SUITE_P(EachTarget, DistributionStub, ::testing::ValuesIn(ViewerStubs()),
                         [](const auto& test) { return TargetName(test.param); });

// An empty folder to start a document in with chroot: dev/tty, dev/null and the document as /doc,
// nothing else (no /proc, no locale files, no libraries, no terminfo). Device nodes are made with
// mknod; where the file system refuses them, the system's own are bound in their place.
class EmptyRoot {
 public:
  EmptyRoot() {
    std::filesystem::create_directories(Path() + "/dev");
    for (const Device& device : Devices) {
      if (!MakeNode(device) && !BindNode(device)) problem_ = "cannot make " + device.name;
    }
  }
  ~EmptyRoot() {
    for (const std::string& mount : mounts_) ::umount(mount.c_str());
  }
  EmptyRoot(const EmptyRoot&) = delete;
  EmptyRoot& operator=(const EmptyRoot&) = delete;

  std::string Path() const { return scratch_.File("root"); }
  // Why a document cannot be started here, or "".
  const std::string& Problem() const { return problem_; }

 private:
  struct Device {
    std::string name;
    unsigned major, minor;
  };
  static inline const Device Devices[] = {{"/dev/tty", 5, 0}, {"/dev/null", 1, 3}};

  bool MakeNode(const Device& device) {
    const std::string node = Path() + device.name;
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(device.major, device.minor)) != 0) return false;
    const int fd = ::open(node.c_str(), O_WRONLY | O_NOCTTY);  // a nodev mount lets it be made, not opened
    if (fd >= 0) ::close(fd);
    if (fd < 0) std::filesystem::remove(node);
    return fd >= 0;
  }
  bool BindNode(const Device& device) {
    const std::string node = Path() + device.name;
    if (!std::ofstream(node)) return false;
    if (::mount(device.name.c_str(), node.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounts_.push_back(node);
    return true;
  }

  ScratchDir scratch_;
  std::vector<std::string> mounts_;
  std::string problem_;
};

// The sample, packed by the packer, in an empty root started as /doc and through PATH (argv[0]
// "doc"), with a UTF-8 locale that has no files there: the box-drawing glyphs, a search, the exit.
TEST(DocumentInEmptyRoot, ShowsItsGlyphsSearchesAndExits) {
#ifndef SELFDOC_STUBS_FOR_DISTRIBUTION
  GTEST_SKIP() << "the sanitizer builds keep a dynamic viewer";
#endif
  if (::geteuid() != 0) GTEST_SKIP() << "chroot needs root";
  struct Case {
    const char* command;
    const char* path;
  };
  std::string chroot = RunCommand("command -v chroot");
  ASSERT_FALSE(chroot.empty()) << "no chroot";
  chroot = ShellQuote(chroot.substr(0, chroot.find('\n')));
  for (const Case& c : {Case{"/doc", "/nowhere"}, Case{"doc", "/nowhere:/"}}) {
    SCOPED_TRACE(c.command);
    EmptyRoot root;
    if (!root.Problem().empty()) GTEST_SKIP() << root.Problem();
    const std::string packed = RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " pack " +
                                          ShellQuote(SELFDOC_SOURCE_DIR "/docs/sample.md") + " -o " +
                                          ShellQuote(root.Path() + "/doc") + " --stub " +
                                          ShellQuote(SELFDOC_VIEW_BIN) + " 2>&1; echo $?");
    ASSERT_EQ(packed, "0\n");
    // PATH is the one inside the root, where chroot looks the command up.
    TmuxSession tmux(std::string("PATH=") + c.path + " " + chroot + " " + ShellQuote(root.Path()) + " " + c.command,
                     80, 25, {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.UTF-8"});
    ASSERT_TRUE(tmux.WaitFor("ESC to exit")) << tmux.Capture()[0];
    EXPECT_EQ(tmux.Capture()[0].rfind("╔═══", 0), 0u) << tmux.Capture()[0];
    tmux.SendKeys({"f"});
    ASSERT_TRUE(tmux.WaitFor("FIND:"));
    tmux.SendKeys({"-l", "selfdoc extract"});
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("selfdoc extract notes"));  // on the third page
    EXPECT_TRUE(Contains(tmux.Capture()[12], "selfdoc extract notes")) << tmux.Capture()[12];
    tmux.SendKeys({"Escape"});
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace selfdoc::testing
