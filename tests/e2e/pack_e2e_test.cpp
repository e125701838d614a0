// The selfdoc tool as users run it: its command line, and the files it makes opened by the real
// viewer in tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/targets.hpp"
#include "tmux_session.hpp"
#include "program_file.hpp"
#include "scratch_dir.hpp"

namespace selfdoc {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;
using testing::Trimmed;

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

TEST_F(PackE2eTest, TheViewerShowsWhatWasPacked) {
  struct Case {
    const char* label;
    std::string text;
    std::string options;
    std::vector<std::string> rows;  // rows 1 to 24 as the viewer should show them
  };
  const Case cases[] = {
      {"accents, box drawing, pictures and a tab",
       "Grüße aus Köln, señor García\r\n╔════╗\n║ ñç ║\n╚════╝\n\n☺ ♪ ⌂ ←\na\tb",
       "",
       {"Grüße aus Köln, señor García", "╔════╗", "║ ñç ║", "╚════╝", "", "☺ ♪ ⌂ ←", "a       b"}},
      {"an empty file", "", "", {}},
      // Notepad's "Unicode": UTF-16 LE after its byte order mark, CR LF line ends.
      {"a Notepad file",
       std::string("\xFF\xFE" "G\0r\0\xFC\0\xDF\0" "e\0\r\0\n\0\x1C\x20" "q\0\x1D\x20 \0\x14\x20 \0" "x\0\r\0\n\0", 34),
       "",
       {"Grüße", "\"q\" -- x"}},
      {"Latin-1", "caf\xE9 cr\xE8me br\xFBl\xE9" "e\n", "--encoding latin1", {"café crème brûlée"}},
      {"a manual page with overstrikes and a page break",
       "N\bNA\bAM\bME\bE\n       ls \xE2\x80\x90 list, _\bu_\bs_\be_\br\f\nnext page\n",
       "",
       {"NAME", "       ls - list, user", "next page"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string program = dir_ + "/doc";
    // No --stub: the viewer is found beside the tool.
    const std::string packed =
        Selfdoc("pack " + ShellQuote(WriteFile("doc.txt", c.text)) + " -o " + ShellQuote(program) + " " + c.options);
    ASSERT_TRUE(packed.ends_with("exit 0\n")) << packed;

    TmuxSession viewer(program, 80, 25);
    ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
    if (!c.rows.empty()) {
      ASSERT_TRUE(viewer.WaitFor(c.rows.back()));
    }
    const std::vector<std::string> screen = viewer.Capture();
    ASSERT_EQ(screen.size(), 25u);
    for (std::size_t row = 0; row < 24; ++row) {
      const std::string expected = row < c.rows.size() ? c.rows[row] : "";
      EXPECT_EQ(Trimmed(screen[row]), expected) << "row " << row + 1;
    }
    EXPECT_NE(screen[24].find("ESC to exit"), std::string::npos);
    viewer.SendKeys({"Escape"});
    EXPECT_EQ(viewer.WaitForExit(), 0);
  }
}

TEST_F(PackE2eTest, CommandLineAnswersWithMessagesAndExitCodes) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\ntwo\n"));
  const std::string bad = WriteFile("bad.txt", "fine\ncaf\xE9\n");
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed + " --body 'white on red' --bar 3F"), "exit 0\n");

  const std::pair<std::string, std::string> cases[] = {
      {"extract " + packed, "one\ntwo\nexit 0\n"},
      {"pack " + ShellQuote(bad) + " -o " + packed,
       "selfdoc: " + bad + ":2:4: malformed UTF-8 at byte 0xE9; for text in another encoding give it, such as "
       "--encoding latin1 or --encoding cp1252\nexit 1\n"},
      {"pack /bin/ls -o " + packed, "selfdoc: /bin/ls: a binary file, not text (an ELF executable)\nexit 1\n"},
      {"pack " + input + " -o " + packed + " --width 60",
       "selfdoc: --width is the width for --wrap or of a Markdown page: give --wrap or --markdown too\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --wrap --width 0",
       "selfdoc: --width: '0' is not a number of columns from 1 to 65534\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --encoding klingon",
       "selfdoc: --encoding: 'klingon' is not an encoding that iconv knows (iconv --list names them)\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --strict --replace",
       "selfdoc: --replace and --strict exclude each other\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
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
      {Packer() + " pack /dev/zero -o " + packed, "selfdoc: /dev/zero: a binary file, not text (a NUL at 1:1)\nexit 1\n"},
      {"tr '\\0' x < /dev/zero | " + Packer() + " pack - -o " + packed,
       "selfdoc: standard input:1:65535: line longer than 65,534 characters; --wrap breaks long lines\nexit 1\n"},
      {"tr '\\0' x < /dev/zero | " + Packer() + " pack --wrap - -o " + packed,
       "selfdoc: standard input:1:1: more than 16,382 stored lines (counted after wrapping and page breaks), the "
       "most a document holds; split the text, or keep its end (tail)\nexit 1\n"},
      {"yes | " + Packer() + " pack - -o " + packed,
       "selfdoc: standard input:16383:1: more than 16,382 stored lines (counted after wrapping and page breaks), the "
       "most a document holds; split the text, or keep its end (tail)\nexit 1\n"},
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
  const std::string escaped = WriteFile("doc\x1B]0;owned\x07.txt", std::string("x\n\x1B[2J\0", 7));
  const std::string c1 = WriteFile("c1\u009B.txt", "text \u009B2J\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(escaped) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + dir_ + "/doc\\x1B]0;owned\\x07.txt: a binary file, not text (a NUL at 2:5)\nexit 1\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(c1) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + dir_ + "/c1\\u009B.txt: 1 character without a code page 437 glyph: 0 stored as near forms, 1 "
            "as \"?\" (1:6 U+009B)\nexit 0\n");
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

// A document of several mebibytes from a pipe goes by a piece at a time: checked and given back as
// from its file.
TEST_F(PackE2eTest, InfoAndExtractTakeADocumentOfManyPiecesFromAPipe) {
  std::string text;
  for (int line = 1; line <= 8000; ++line) text += "line " + std::to_string(line) + " " + std::string(240, 'x') + "\n";
  const std::string input = ShellQuote(WriteFile("in.txt", text));
  const std::string packedPath = dir_ + "/packed";
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + ShellQuote(packedPath)), "exit 0\n");
  // LineCount 7999 (0x1F3F) instead of 8000: the last line is left behind the data.
  std::string fewer = testing::ReadWholeFile(packedPath);
  const std::size_t header = fewer.size() - text.size() - 8;
  ASSERT_EQ(fewer.substr(header + 2, 2), "\x40\x1F");
  fewer[header + 2] = '\x3F';
  const std::string fewerPath = ShellQuote(WriteFile("fewer", fewer));
  const std::string packed = ShellQuote(packedPath);

  const std::pair<std::string, std::string> cases[] = {
      {"cat " + packed + " | " + Packer() + " extract - | cmp - " + input, "exit 0\n"},
      {"cat " + packed + " | " + Packer() + " info - | grep -e '^longest' -e '^data'",
       "longest line: 250 characters (line 1000)\ndata:         matches the header\nexit 0\n"},
      {"cat " + fewerPath + " | " + Packer() + " info - | grep '^data'",
       "data:         does not match the header: 251 bytes of data follow line 7999, the last line by "
       "LineCount\nexit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, NoDocumentGoesToATerminalAndNoPartOfOneIntoAPipe) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\n"));
  TmuxSession terminal(Packer() + " pack " + input + " -o -; echo \"exit $?\"; sleep 60");
  ASSERT_TRUE(terminal.WaitFor("exit 2"));
  const std::vector<std::string> screen = terminal.Capture();
  EXPECT_EQ(Trimmed(screen[0]), "selfdoc: a document is not written to a terminal; give -o FILE");
  EXPECT_EQ(Trimmed(screen[1]), "Try 'selfdoc pack --help' for more information.");
  EXPECT_EQ(Trimmed(screen[2]), "exit 2");

  // A refusal once the document has been begun: nothing reaches the pipe.
  std::string text(300000, 'x');
  text += "\n\u2014\n";
  const std::string strict = ShellQuote(WriteFile("strict.txt", text));
  const std::string status = ShellQuote(dir_ + "/status");
  EXPECT_EQ(Shell("{ " + Packer() + " pack " + strict + " -o - --strict 2>/dev/null; echo $? > " + status +
                  "; } | wc -c; cat " + status),
            "0\n1\nexit 0\n");
}

TEST_F(PackE2eTest, TakesTheLicencesOfThisMachineAndItsManualPages) {
  const std::string out = ShellQuote(dir_ + "/out");
  const std::string expected = ShellQuote(dir_ + "/expected");
  // Some licences have form feeds: each comes back without them, its tabs expanded.
  int licences = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/common-licenses")) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    ++licences;
    const std::string licence = ShellQuote(entry.path());
    EXPECT_EQ(Selfdoc("pack " + licence + " -o " + out), "exit 0\n") << licence;
    EXPECT_EQ(Shell("tr -d '\\f' < " + licence + " | expand > " + expected + " && " + Packer() + " extract " + out +
                    " | cmp - " + expected),
              "exit 0\n")
        << licence;
  }
  EXPECT_GT(licences, 0) << "no licences in /usr/share/common-licenses";

  // A manual page rendered with its overstrikes comes out as col -b makes it.
  if (Shell("man -w ls >/dev/null && command -v col >/dev/null") != "exit 0\n") {
    GTEST_SKIP() << "no manual page of ls, or no col";
  }
  const std::string page = ShellQuote(dir_ + "/ls.1");
  ASSERT_EQ(Shell("MAN_KEEP_FORMATTING=1 MANWIDTH=80 man -P cat ls > " + page + " 2>/dev/null && grep -q \"$(printf '\\b')\" " + page),
            "exit 0\n");
  ASSERT_EQ(Shell(Packer() + " pack " + page + " -o " + out + " 2>/dev/null && " + Packer() + " extract " + out +
                  " > " + ShellQuote(dir_ + "/ls.back")),
            "exit 0\n");
  ASSERT_EQ(Shell("col -b < " + page + " > " + expected + " && " + Packer() + " pack " + expected + " -o " + out +
                  " 2>/dev/null && " + Packer() + " extract " + out + " | cmp - " + ShellQuote(dir_ + "/ls.back")),
            "exit 0\n");
}

TEST_F(PackE2eTest, TakesThisProjectsReadmeWithNearForms) {
  const std::string readme = SELFDOC_SOURCE_DIR "/README.md";
  const std::string out = ShellQuote(dir_ + "/out");
  const std::string packed = Selfdoc("pack --plain " + ShellQuote(readme) + " -o " + out);
  EXPECT_TRUE(packed.starts_with("selfdoc: " + readme + ": ")) << packed;
  EXPECT_NE(packed.find(" characters without a code page 437 glyph: "), std::string::npos) << packed;
  EXPECT_TRUE(packed.ends_with("exit 0\n")) << packed;

  // Line for line: the ASCII lines as they are, "—" as "--".
  const auto lines = [](std::istream&& in) {
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const std::vector<std::string> original = lines(std::ifstream(readme));
  const std::vector<std::string> back = lines(std::istringstream(RunCommand(Packer() + " extract " + out)));
  ASSERT_EQ(back.size(), original.size());
  int dashes = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    std::string expected = original[i];
    if (std::all_of(expected.begin(), expected.end(), [](char c) { return (c & 0x80) == 0; })) {
      EXPECT_EQ(Trimmed(back[i]), Trimmed(expected)) << "line " << i + 1;
    }
    for (std::size_t dash; (dash = expected.find("\u2014")) != std::string::npos; ++dashes) expected.replace(dash, 3, "--");
    if (std::all_of(expected.begin(), expected.end(), [](char c) { return (c & 0x80) == 0; })) {
      EXPECT_EQ(back[i], expected) << "line " << i + 1;
    }
  }
  EXPECT_GT(dashes, 0);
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

TEST_F(PackE2eTest, MarkdownMessagesNameThePlacesOfTheInput) {
  const std::string packed = ShellQuote(dir_ + "/packed");
  const std::string wide = WriteFile("wide.md", "Text\n\n```\n" + std::string(300, 'x') + "\n```\n");
  const std::string dash = WriteFile("dash.md", "# Title\n\n*Gr\u00FC\u00DFe* \u2014 hier.\n");
  struct Case {
    std::string arguments;
    std::string messages;
    std::string page;
  };
  const Case cases[] = {
      {ShellQuote(dash),
       "selfdoc: " + dash + ": 1 character without a code page 437 glyph: 1 stored as near forms, 0 as \"?\" (3:9 U+2014)\n",
       "Grüße -- hier."},
      {ShellQuote(wide),
       "selfdoc: " + wide + ": 1 line has text beyond character 254, further than the viewer scrolls (line 3): code "
       "or a table, which are not wrapped\n",
       "    " + std::string(300, 'x')},
      {"--markdown --encoding cp437 " + ShellQuote(WriteFile("cp437.txt", "Caf\x82 \x01\n")), "", "Café ☺"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Selfdoc("pack " + c.arguments + " -o " + packed), c.messages + "exit 0\n") << c.arguments;
    EXPECT_EQ(LinesOf(RunCommand(Packer() + " extract " + packed)).back(), c.page) << c.arguments;
  }
}

TEST_F(PackE2eTest, MarkdownIsReadNoFurtherThanItsLimits) {
  constexpr std::size_t Cap = std::size_t{2} << 20;
  const std::string packed = ShellQuote(dir_ + "/packed");
  const std::string tooMuch = "more than 2 MiB of Markdown, which is laid out whole; split it, or pack it as it stands "
                              "with --plain\nexit 1\n";
  std::string crLf;
  while (crLf.size() <= Cap) crLf += "\r\n";
  const auto table = [](int columns) {
    std::string header = "|", delimiter = "|";
    for (int i = 0; i < columns; ++i) {
      header += " h |";
      delimiter += "---|";
    }
    return "Intro\n\n" + header + "\n" + delimiter + "\n";
  };
  const std::string wide = WriteFile("wide.md", table(1001));
  const std::pair<std::string, std::string> cases[] = {
      {"yes '' | " + Packer() + " pack - --markdown -o " + packed, "selfdoc: standard input: " + tooMuch},
      {Packer() + " pack " + ShellQuote(WriteFile("ends.md", crLf)) + " -o " + packed, "selfdoc: " + dir_ + "/ends.md: " + tooMuch},
      {Packer() + " pack " + ShellQuote(WriteFile("full.md", std::string(Cap, '\n'))) + " -o " + packed, "exit 0\n"},
      {Packer() + " pack " + ShellQuote(wide) + " -o " + packed,
       "selfdoc: " + wide + ":4: a table of 1,001 columns, more than the 1,000 a Markdown table may have here; split "
       "it, or pack the text as it stands with --plain\nexit 1\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command.substr(0, 200);
  EXPECT_TRUE(Selfdoc("pack " + ShellQuote(WriteFile("widest.md", table(1000))) + " -o " + packed).ends_with("exit 0\n"));
}

// Whether the packer is built with AddressSanitizer, which takes more address space than any
// small limit leaves.
constexpr bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

TEST_F(PackE2eTest, MarkdownThatRunsOutOfMemoryEndsThePackWithAMessage) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  std::string markup;
  while (markup.size() < (std::size_t{2} << 20) - 4) markup += "*a* ";
  const std::string input = WriteFile("markup.md", markup);
  // The parser's tree of this text takes some 400 MB; 150 MB of address space leave the packer
  // room to start, and to parse only part of it.
  EXPECT_EQ(Shell("ulimit -v 150000; " + Packer() + " pack " + ShellQuote(input) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + input + ": not enough memory to lay out this Markdown; pack it as it stands with --plain\n"
            "exit 1\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"markup.md"});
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

// Checks the laid-out page of a README against its source: no markup left outside its code
// (where `markup` is checked: text of code spans and escapes are markup left as written), and no
// line wider than the page but the lines of code (which stand in the source as they are), of
// tables, and of an address alone (a word that is never cut).
void ExpectReadsLikeItsRenderedPage(const std::string& page, const std::string& source, bool markup = true) {
  for (const std::string& line : LinesOf(page)) {
    const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    const bool table = std::any_of(std::begin(TableGlyphs), std::end(TableGlyphs),
                                   [&line](const char* glyph) { return line.find(glyph) != std::string::npos; });
    const bool code = line.starts_with("    ") && !text.empty() && source.find(text) != std::string::npos;
    if (code || table) continue;
    if (markup) {
      EXPECT_FALSE(ShowsMarkup(text)) << line;
    }
    const bool address = text.find(' ') == std::string::npos;
    if (!address) {
      EXPECT_LE(CharacterCount(line), 80) << line;
    }
  }
}

TEST_F(PackE2eTest, ThisReadmeLaidOutReadsLikeItsRenderedPage) {
  const std::string readme = SELFDOC_SOURCE_DIR "/README.md";
  const std::string program = dir_ + "/readme";
  ASSERT_TRUE(Selfdoc("pack " + ShellQuote(readme) + " -o " + ShellQuote(program)).ends_with("exit 0\n"));
  const std::string page = RunCommand(Packer() + " extract " + ShellQuote(program));
  ExpectReadsLikeItsRenderedPage(page, testing::ReadWholeFile(readme));

  TmuxSession viewer(program, 80, 25);
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  const std::vector<std::string> screen = viewer.Capture();
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "═";
  EXPECT_EQ(screen[0], "╔" + rule + "╗");
  EXPECT_EQ(Trimmed(screen[1]), "║                                   selfdoc                                    ║");
  EXPECT_EQ(Trimmed(screen[4]),
            "A self-displaying document: one executable file that carries a text document");
  viewer.SendKeys({"Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

// The READMEs kept with the tests, as they were published (whose code spans and escapes show
// markup as written).
TEST_F(PackE2eTest, RealReadmesLaidOutReadLikeTheirRenderedPages) {
  for (const char* name : {"got-readme.md", "nodejs-building.md", "nodejs-internal-api.md", "nodejs-os.md"}) {
    SCOPED_TRACE(name);
    const std::string readme = SELFDOC_SOURCE_DIR "/tests/data/" + std::string(name);
    const std::string program = dir_ + "/readme";
    ASSERT_TRUE(Selfdoc("pack " + ShellQuote(readme) + " -o " + ShellQuote(program)).ends_with("exit 0\n"));
    ExpectReadsLikeItsRenderedPage(RunCommand(Packer() + " extract " + ShellQuote(program)), testing::ReadWholeFile(readme),
                                   false);
  }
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
