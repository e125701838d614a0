// The installed selfdoc as users get it: a `make install` tree moved elsewhere, one uninstalled
// again, and the Debian package unpacked. Each packs the sample document with its own packer,
// which finds the viewer relative to itself, and the document is opened in tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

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

  // Installs the build tree as `make install` does (`cmake --install --strip`, which runs this
  // script), into DESTDIR `destdir` and `prefix`. The record of the install goes to the scratch
  // folder, leaving the build tree's record of the user's own install as it was.
  std::string Install(const std::string& prefix, const std::string& destdir = "") const {
    return Run("DESTDIR=" + ShellQuote(destdir) + " " + ShellQuote(SELFDOC_CMAKE) +
               " -DSELFDOC_INSTALL_RECORD=" + ShellQuote(record_) + " -DCMAKE_INSTALL_PREFIX=" +
               ShellQuote(prefix) + " -DCMAKE_INSTALL_DO_STRIP=1 -P " +
               ShellQuote(SELFDOC_BUILD_DIR "/cmake_install.cmake") + " >/dev/null");
  }

  // The files that every installed tree under `prefix` holds, and `more`.
  static void ExpectInstalledFiles(const std::string& prefix, std::initializer_list<const char*> more) {
    std::vector<const char*> files = {"bin/selfdoc", "lib/selfdoc/" SELFDOC_NATIVE_STUB,
                                      "share/bash-completion/completions/selfdoc",
                                      "share/doc/selfdoc/README.md", "share/doc/selfdoc/sample.md"};
    files.insert(files.end(), more);
    for (const char* file : files) {
      EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }
  }

  // The manual pages and the zsh completion of `make install`.
  static void ExpectInstalledFiles(const std::string& prefix) {
    ExpectInstalledFiles(prefix, {"share/man/man1/selfdoc.1", "share/man/man1/selfdoc-view.1",
                                  "share/zsh/site-functions/_selfdoc"});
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
  const std::string record_ = dir_ + "/install_record.txt";
};

TEST_F(InstalledTreeTest, AMovedInstallPacksAndOpensADocument) {
  // Installed as `make install DESTDIR=... PREFIX=/opt/selfdoc` does it, then moved away.
  const std::string stage = dir_ + "/stage";
  ASSERT_EQ(Install("/opt/selfdoc", stage), "exit 0\n");
  const std::string moved = dir_ + "/moved";
  std::filesystem::rename(stage + "/opt/selfdoc", moved);
  std::filesystem::remove_all(stage);

  ExpectInstalledFiles(moved);
  ExpectPacksAndOpensTheSample(moved + "/bin/selfdoc");
}

TEST_F(InstalledTreeTest, UninstallRemovesWhatTheInstallsMadeAndNothingElse) {
  // The prefix and a folder in it are there before: both stay, the folder empty again.
  const std::string prefix = dir_ + "/prefix";
  std::filesystem::create_directories(prefix + "/share/man");
  // Installed twice, as after a change and a rebuild: the second finds the folders of the first.
  ASSERT_EQ(Install(prefix), "exit 0\n");
  ASSERT_EQ(Install(prefix), "exit 0\n");
  ExpectInstalledFiles(prefix);
  // The packer is stripped: no symbols, no debug information, no compiler notes.
  const std::string sections = Run("readelf -S -W " + ShellQuote(prefix + "/bin/selfdoc"));
  for (const char* section : {".symtab", ".debug_info", ".comment"}) {
    EXPECT_EQ(sections.find(section), std::string::npos) << section << "\n" << sections;
  }

  ASSERT_EQ(Run(ShellQuote(SELFDOC_CMAKE) + " -DRECORD=" + ShellQuote(record_) + " -P " +
                ShellQuote(SELFDOC_SOURCE_DIR "/cmake/Uninstall.cmake") + " >/dev/null"),
            "exit 0\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
    left.push_back(std::filesystem::relative(entry.path(), prefix).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"share", "share/man"}));
  EXPECT_FALSE(std::filesystem::exists(record_));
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
#ifdef SELFDOC_STUBS_FOR_DISTRIBUTION
  // Static-Built-Using names the source of each C library a viewer in it is linked with, at the
  // version built with: musl's, and mingw-w64's with the Windows viewer. (The sanitizer build's
  // package carries its dynamic viewer.)
  const std::string staticBuiltUsing = Run("dpkg-deb -f " + ShellQuote(SELFDOC_DEB_FILE) + " Static-Built-Using");
  const std::string musl =
      "musl (= " + RunCommand("dpkg-query -W -f '${source:Version}' musl-dev:$(dpkg --print-architecture)") + ")";
  EXPECT_NE(staticBuiltUsing.find(musl), std::string::npos) << staticBuiltUsing << " names no " << musl;
  const bool windows = std::filesystem::exists(root + "/usr/lib/selfdoc/selfdoc-view-windows-x86_64.exe");
  EXPECT_EQ(staticBuiltUsing.find("mingw-w64 (= ") != std::string::npos, windows) << staticBuiltUsing;
#endif
  // Laid out as Debian's packages are: compressed manual pages, the zsh completion where Debian
  // puts it, the copyright file, the changelog and lintian's overrides.
  ExpectInstalledFiles(root + "/usr", {"share/man/man1/selfdoc.1.gz", "share/man/man1/selfdoc-view.1.gz",
                                       "share/zsh/vendor-completions/_selfdoc", "share/doc/selfdoc/copyright",
                                       "share/doc/selfdoc/changelog.gz", "share/lintian/overrides/selfdoc"});
  ExpectPacksAndOpensTheSample(root + "/usr/bin/selfdoc");
}

}  // namespace
}  // namespace selfdoc
