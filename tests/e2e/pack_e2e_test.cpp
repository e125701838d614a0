// The selfdoc tool as users run it: its command line, and the files it makes opened by the real
// viewer in tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/targets.hpp"
#include "tmux_session.hpp"
#include "program_file.hpp"
#include "scratch_dir.hpp"

namespace selfdoc {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;

class PackE2eTest : public ::testing::Test {
 protected:

  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs selfdoc with the arguments (already quoted for sh); its standard output and error, then
  // "exit N".
  static std::string Selfdoc(const std::string& arguments) { return Shell(Packer() + " " + arguments); }

  // Runs a command line for sh; its standard output and error, then "exit N".
  static std::string Shell(const std::string& command) {
    return RunCommand(command + " 2>&1; echo \"exit $?\"");
  }

  // The packer, quoted for sh, stopped should it read on for more than a few seconds.
  static std::string Packer() { return "timeout 20 " + ShellQuote(SELFDOC_PACK_BIN); }

  // The names in the test's folder.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchDir scratch_;
  const std::string dir_ = scratch_.Path();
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

TEST_F(PackE2eTest, ReadsNoFurtherThanADocumentCanNeed) {
  // A packed file whose header claims the largest DataSize there is, followed by endless zeros.
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack /dev/null -o " + packed), "exit 0\n");
  const std::string claims = ShellQuote(WriteFile("claims", std::string("\x1E\x70\x01\x00\xFF\xFF\xFF\x7F", 8)));
  const std::string image = "head -c \"$(" + Packer() + " info " + packed + " | sed -n 's/^image end: *\\([0-9]*\\).*/\\1/p')\" " + packed;

  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " pack /dev/zero -o " + packed,
       "selfdoc: /dev/zero:1:1: NUL character (--replace stores \"?\" instead)\nexit 1\n"},
      {Packer() + " pack --replace /dev/zero -o " + packed,
       "selfdoc: /dev/zero:1:65535: line longer than 65,534 characters\nexit 1\n"},
      {"yes | " + Packer() + " pack - -o " + packed,
       "selfdoc: standard input:16383:1: more than 16,382 lines\nexit 1\n"},
      {Packer() + " info /dev/zero",
       "selfdoc: /dev/zero: not a program: it starts with neither the ELF signature nor \"MZ\"\nexit 1\n"},
      {Packer() + " extract - < /dev/zero",
       "selfdoc: standard input: not a program: it starts with neither the ELF signature nor \"MZ\"\nexit 1\n"},
      {"{ " + image + "; cat " + claims + " /dev/zero; } | " + Packer() + " extract -",
       "selfdoc: standard input: the document does not match its header: DataSize is 2147483647, more than the "
       "1073594370 bytes of the largest document\nexit 1\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, AStoppedPackLeavesNothingBehind) {
  const std::string input = WriteFile("in.txt", "one\ntwo\n");
  // The packed file is larger than the limit, so the system stops the packer while it writes.
  const std::string result = Shell("ulimit -f 64; " + Packer() + " pack " + ShellQuote(input) + " -o " +
                                   ShellQuote(dir_ + "/out"));
  EXPECT_FALSE(result.ends_with("exit 0\n")) << result;
  EXPECT_EQ(Listing(), std::vector<std::string>{"in.txt"});
}

TEST_F(PackE2eTest, AFailedWriteOfStandardOutputIsAnError) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\n"));
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  const std::string commands[] = {"--help",           "--version",          "pack --help",
                                  "info " + packed, "extract " + packed, "pack " + input + " -o -"};
  for (const std::string& arguments : commands) {
    EXPECT_EQ(Shell("{ " + Packer() + " " + arguments + " >/dev/full; }"),
              "selfdoc: standard output: No space left on device\nexit 1\n")
        << arguments;
  }
}

TEST_F(PackE2eTest, MessagesShowControlCharactersEscaped) {
  const std::string escaped = WriteFile("doc\x1B]0;owned\x07.txt", "x\n\x1B[2J\n");
  const std::string c1 = WriteFile("c1.txt", "text \u009B2J\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(escaped) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + dir_ + "/doc\\x1B]0;owned\\x07.txt:2:1: control character U+001B (--replace stores \"?\" "
            "instead)\nexit 1\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(c1) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + c1 + ":1:6: control character U+009B (--replace stores \"?\" instead)\nexit 1\n");
}

TEST_F(PackE2eTest, StandardInputAndOutputStandForFiles) {
  const std::string packed = ShellQuote(dir_ + "/packed");
  const std::string piped = ShellQuote(dir_ + "/piped");
  const std::string input = ShellQuote(WriteFile("in.txt", "one\ntwo\n"));
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  ASSERT_EQ(Shell(Packer() + " pack - -o - < " + input + " > " + piped), "exit 0\n");
  EXPECT_EQ(Shell("cmp " + packed + " " + piped), "exit 0\n");

  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " extract - < " + piped, "one\ntwo\nexit 0\n"},
      {Packer() + " extract " + piped + " -o -", "one\ntwo\nexit 0\n"},
      {"cat " + piped + " | " + Packer() + " info - | grep -e '^after data' -e '^data'",
       "after data:   not counted (read as a stream)\ndata:         matches the header\nexit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, TellsItsVersionAndTheVersionAndTargetOfADocument) {
  EXPECT_EQ(Selfdoc("--version"), "selfdoc " SELFDOC_VERSION "\nexit 0\n");
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack /dev/null -o " + packed), "exit 0\n");
  EXPECT_EQ(Shell(Packer() + " info " + packed + " | head -2"),
            "target:       " + std::string(HostTarget()) + "\nviewer:       selfdoc-view " SELFDOC_VERSION
            "\nexit 0\n");
#ifdef SELFDOC_VIEW_LINUX_AARCH64_BIN
  // The AArch64 viewer beside the packer, found by its target's name; its image keeps the note too.
  ASSERT_EQ(Selfdoc("pack /dev/null -o " + packed + " --target linux-aarch64"), "exit 0\n");
  EXPECT_EQ(Shell(Packer() + " info " + packed + " | head -2"),
            "target:       linux-aarch64\nviewer:       selfdoc-view " SELFDOC_VERSION "\nexit 0\n");
#endif
}

TEST_F(PackE2eTest, FindsTheViewerOfATargetBesideItsRealFileOrInAnInstalledTree) {
  // An installed tree: tree/bin/selfdoc, its viewers in tree/lib/selfdoc, started through a link.
  const std::string tree = dir_ + "/tree";
  std::filesystem::create_directories(tree + "/bin");
  std::filesystem::create_directories(tree + "/lib/selfdoc");
  std::filesystem::copy_file(SELFDOC_PACK_BIN, tree + "/bin/selfdoc");
  std::filesystem::create_symlink(tree + "/bin/selfdoc", dir_ + "/link");
  const std::string packer = "timeout 20 " + ShellQuote(dir_ + "/link");
  const std::string input = ShellQuote(WriteFile("in.txt", "one\n"));
  const std::string out = ShellQuote(dir_ + "/out");

  const std::pair<std::string, std::string> cases[] = {
      {"--target vax",
       "selfdoc: --target: 'vax' is not a known target; the targets are linux-x86_64, linux-aarch64 and "
       "windows-x86_64\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"--target linux-aarch64",
       "selfdoc: no viewer stub for linux-aarch64: looked for " + tree + "/bin/selfdoc-view-linux-aarch64 and " +
           tree + "/bin/../lib/selfdoc/selfdoc-view-linux-aarch64; build it, or give its path with --stub "
           "PATH\nexit 1\n"},
      {"--target windows-x86_64",
       "selfdoc: no viewer stub for windows-x86_64: looked for " + tree +
           "/bin/selfdoc-view-windows-x86_64.exe and " + tree +
           "/bin/../lib/selfdoc/selfdoc-view-windows-x86_64.exe; build it, or give its path with --stub "
           "PATH\nexit 1\n"},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(Shell(packer + " pack " + input + " -o " + out + " " + arguments), expected) << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out"));

  // The viewer for this machine, under its target's name in the installed tree.
  const std::string host(HostTarget());
  std::filesystem::copy_file(SELFDOC_VIEW_BIN, tree + "/lib/selfdoc/selfdoc-view-" + host);
  EXPECT_EQ(Shell(packer + " pack " + input + " -o " + out + " --target " + host), "exit 0\n");
  EXPECT_EQ(Shell(packer + " pack " + input + " -o " + out), "exit 0\n");
  EXPECT_EQ(Shell(packer + " info " + out + " | head -1"), "target:       " + host + "\nexit 0\n");
}

// The lines of `text` (UTF-8, each line ended by LF).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

int CharacterCount(const std::string& utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

TEST_F(PackE2eTest, LaysOutMarkdownByItsNameOrWhenAskedAndKeepsItAsItStandsWithPlain) {
  const std::string markdown = "# Notes\n\nSome *text*.\n";
  const std::string laidOut =
      "╔══════════════════════════════════════════════════════════════════════════════╗\n"
      "║                                    Notes                                     ║\n"
      "╚══════════════════════════════════════════════════════════════════════════════╝\n"
      "\nSome text.\n";
  const std::string packed = ShellQuote(dir_ + "/packed");
  const std::pair<std::string, std::string> cases[] = {
      {"pack " + ShellQuote(WriteFile("notes.md", markdown)), laidOut},
      {"pack " + ShellQuote(WriteFile("NOTES.MARKDOWN", markdown)), laidOut},
      {"pack --markdown " + ShellQuote(WriteFile("notes.txt", markdown)), laidOut},
      {"pack " + ShellQuote(dir_ + "/notes.txt"), markdown},
      {"pack --plain " + ShellQuote(dir_ + "/notes.md"), markdown},
      {"pack --markdown - < " + ShellQuote(dir_ + "/notes.md"), laidOut},
      {"pack - < " + ShellQuote(dir_ + "/notes.md"), markdown},
      {"pack --width 12 " + ShellQuote(dir_ + "/notes.md"),
       "╔══════════╗\n║  Notes   ║\n╚══════════╝\n\nSome text.\n"},
  };
  for (const auto& [arguments, expected] : cases) {
    ASSERT_EQ(Selfdoc(arguments + " -o " + packed), "exit 0\n") << arguments;
    EXPECT_EQ(Selfdoc("extract " + packed), expected + "exit 0\n") << arguments;
  }
}

// Lines that a packed README may hold only in its code blocks: what the layout should have
// turned into text.
bool ShowsMarkup(const std::string& line) {
  for (const char* markup : {"](", "**", "```", "|--", "<img", "<br>", "<br/", "<br ", "<p ", "<div", "<a href", "&amp;", "&lt;"}) {
    if (line.find(markup) != std::string::npos) return true;
  }
  return line.starts_with("#");
}

constexpr const char* TableGlyphs[] = {"│", "┌", "├", "└"};

// Checks the laid-out page of a README against its source: no markup left outside its code,
// and no line wider than the page but the lines of code (which stand in the source as they
// are) and of tables.
void ExpectReadsLikeItsRenderedPage(const std::string& page, const std::string& source) {
  for (const std::string& line : LinesOf(page)) {
    const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    const bool table = std::any_of(std::begin(TableGlyphs), std::end(TableGlyphs),
                                   [&line](const char* glyph) { return line.find(glyph) != std::string::npos; });
    const bool code = line.starts_with("    ") && !text.empty() && source.find(text) != std::string::npos;
    if (code || table) continue;
    EXPECT_FALSE(ShowsMarkup(text)) << line;
    EXPECT_LE(CharacterCount(line), 80) << line;
  }
}

TEST_F(PackE2eTest, ThisReadmeLaidOutReadsLikeItsRenderedPage) {
  const std::string readme = SELFDOC_SOURCE_DIR "/README.md";
  const std::string program = dir_ + "/readme";
  ASSERT_EQ(Selfdoc("pack " + ShellQuote(readme) + " -o " + ShellQuote(program)), "exit 0\n");
  const std::string page = RunCommand(Packer() + " extract " + ShellQuote(program));
  ExpectReadsLikeItsRenderedPage(page, testing::ReadWholeFile(readme));

  TmuxSession viewer(program, 80, 25);
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  const std::vector<std::string> screen = viewer.Capture();
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "═";
  EXPECT_EQ(screen[0], "╔" + rule + "╗");
  EXPECT_EQ(WithoutTrailingBlanks(screen[1]), "║                                   selfdoc                                    ║");
  EXPECT_EQ(WithoutTrailingBlanks(screen[4]),
            "A self-displaying document: one executable file that carries a text document");
  viewer.SendKeys({"Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

// The READMEs of the packages on this machine, written for GitHub.
TEST_F(PackE2eTest, ReadmesOfThisMachineLaidOutReadLikeTheirRenderedPages) {
  const std::vector<std::string> readmes = LinesOf(
      RunCommand("ls /usr/share/doc/*/README.md /usr/share/doc/*/README.md.gz 2>/dev/null"));
  if (readmes.empty()) GTEST_SKIP() << "no README.md in /usr/share/doc";
  for (const std::string& readme : readmes) {
    SCOPED_TRACE(readme);
    const std::string source = RunCommand("gzip -dcf " + ShellQuote(readme));
    const std::string program = dir_ + "/readme";
    ASSERT_EQ(Shell("gzip -dcf " + ShellQuote(readme) + " | " + Packer() + " pack --markdown - -o " +
                    ShellQuote(program) + " >/dev/null"),
              "exit 0\n");
    ExpectReadsLikeItsRenderedPage(RunCommand(Packer() + " extract " + ShellQuote(program)), source);
  }
}

}  // namespace
}  // namespace selfdoc
