// The installed selfdoc as users get it: a `make install` tree moved elsewhere, and the Debian
// package unpacked. Each packs the sample document with its own packer, which finds the viewer
// relative to itself, and the document is opened in tmux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tmux_session.hpp"
#include "scratch_dir.hpp"

namespace selfdoc {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;

class InstalledTreeTest : public ::testing::Test {
 protected:

  // Runs a shell command line; its standard output and error, then "exit N".
  static std::string Run(const std::string& commandLine) {
    return RunCommand(commandLine + " 2>&1; echo \"exit $?\"");
  }

  // The files an installed tree under `prefix` must hold.
  static void ExpectInstalledFiles(const std::string& prefix) {
    for (const char* file :
         {"bin/selfdoc", "lib/selfdoc/" SELFDOC_NATIVE_STUB, "share/man/man1/selfdoc.1",
          "share/man/man1/selfdoc-view.1", "share/doc/selfdoc/README.md", "share/doc/selfdoc/sample.md"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }
  }

  // Packs the sample document with `packer` (no --stub: it finds the viewer itself), checks it
  // with `info`, and reads its first page in tmux before ending it with Esc.
  void ExpectPacksAndOpensTheSample(const std::string& packer) const {
    const std::string document = dir_ + "/sample";
    const std::string sample = SELFDOC_SOURCE_DIR "/docs/sample.md";
    ASSERT_EQ(Run(ShellQuote(packer) + " pack " + ShellQuote(sample) + " -o " + ShellQuote(document)),
              "exit 0\n");
    const std::string info = Run(ShellQuote(packer) + " info " + ShellQuote(document));
    EXPECT_TRUE(info.ends_with("exit 0\n")) << info;

    TmuxSession viewer(document, 80, 25);
    EXPECT_TRUE(viewer.WaitFor("selfdoc: a document that shows itself"));
    EXPECT_TRUE(viewer.WaitFor("ESC to exit"));
    viewer.SendKeys({"Escape"});
    EXPECT_EQ(viewer.WaitForExit(), 0);
  }

  testing::ScratchDir scratch_;
  const std::string dir_ = scratch_.Path();
};

TEST_F(InstalledTreeTest, AMovedInstallPacksAndOpensADocument) {
  // Installed as `make install DESTDIR=... PREFIX=/opt/selfdoc` does it, then moved away.
  const std::string stage = dir_ + "/stage";
  ASSERT_EQ(Run("DESTDIR=" + ShellQuote(stage) + " " + ShellQuote(SELFDOC_CMAKE) + " --install " +
                ShellQuote(SELFDOC_BUILD_DIR) + " --prefix /opt/selfdoc >/dev/null"),
            "exit 0\n");
  const std::string moved = dir_ + "/moved";
  std::filesystem::rename(stage + "/opt/selfdoc", moved);
  std::filesystem::remove_all(stage);

  ExpectInstalledFiles(moved);
  ExpectPacksAndOpensTheSample(moved + "/bin/selfdoc");
}

TEST_F(InstalledTreeTest, TheUnpackedDebianPackagePacksAndOpensADocument) {
  // Depends comes from the libraries the packer links: the C library, utf8proc and the Markdown
  // parser among them.
  const std::string depends = Run("dpkg-deb -f " + ShellQuote(SELFDOC_DEB_FILE) + " Depends");
  for (const char* library : {"libc6 (>= ", "libutf8proc2 (>= ", "libcmark-gfm0", "libcmark-gfm-extensions0"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }

  const std::string root = dir_ + "/root";
  ASSERT_EQ(Run("dpkg-deb -x " + ShellQuote(SELFDOC_DEB_FILE) + " " + ShellQuote(root)),
            "exit 0\n");
  ExpectInstalledFiles(root + "/usr");
  ExpectPacksAndOpensTheSample(root + "/usr/bin/selfdoc");
}

}  // namespace
}  // namespace selfdoc
