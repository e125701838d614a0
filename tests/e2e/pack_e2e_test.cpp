// The selfdoc tool as users run it: its command line, and the files it makes opened by the real
// viewer in tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Each test gets a fresh fixture and so a folder of its own. Commands give back their messages and
// exit code as one string, so a single comparison checks both, and an unexpected warning fails a
// test that expects just "exit 0".
class PackE2eTest : public ::testing::Test {
 protected:

  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    // Binary mode and a std::string keep NULs and CRs as given. The temporary stream closes at the
    // end of the statement, so the file is complete when the path is returned. The path is not
    // quoted; callers quote it for sh.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs selfdoc with the arguments (already quoted for sh); its standard output and error, then
  // "exit N".
  static std::string Selfdoc(const std::string& arguments) { return Shell(Packer() + " " + arguments); }

  // Runs a command line for sh; its standard output and error, then "exit N".
  static std::string Shell(const std::string& command) {
    // The redirection belongs to the last command of the line, and $? is the status of the last
    // command of a pipeline: for "cat x | selfdoc info - | grep y" it is grep's, not selfdoc's.
    // Tests that need the status of an earlier command save it themselves.
    return RunCommand(command + " 2>&1; echo \"exit $?\"");
  }

  // The packer, quoted for sh, stopped should it read on for more than a few seconds.
  static std::string Packer() { return "timeout 20 " + ShellQuote(SELFDOC_PACK_BIN); }

  // The names in the test's folder.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    // A directory is listed in no particular order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay before dir_, which is initialised from it: members are initialised in the order of
  // their declaration.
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
       {"Grüße", "\u201Cq\u201D \u2014 x"}},
      {"Latin-1", "caf\xE9 cr\xE8me br\xFBl\xE9" "e\n", "--encoding latin1", {"café crème brûlée"}},
      {"a manual page with overstrikes and a page break",
       "N\bNA\bAM\bME\bE\n       ls \xE2\x80\x90 list, _\bu_\bs_\be_\br\f\nnext page\n",
       "",
       {"NAME", "       ls \u2010 list, user", "next page"}},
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
      {"pack " + input + " -o " + packed + " --charset latin1",
       "selfdoc: --charset: 'latin1' is not a charset: give auto, utf-8 or cp437\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --charset utf-8 --strict",
       "selfdoc: --strict is for code page 437, not --charset utf-8, which stores every character\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --replace --charset utf-8",
       "selfdoc: --replace is for code page 437, not --charset utf-8, which stores every character\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
      {"pack " + input + " -o " + packed + " --stub " + ShellQuote(dir_ + "/none"),
       "selfdoc: viewer stub " + dir_ +
           "/none: No such file or directory; give its path with --stub PATH\nexit 1\n"},
      {"pack - < " + input,
       "selfdoc: missing -o OUTPUT: standard input has no name to name the document after\n"
       "Try 'selfdoc pack --help' for more information.\nexit 2\n"},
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
      {"pack --help", "Usage: selfdoc pack INPUT [-o OUTPUT] [OPTION]...\n"},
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
  EXPECT_NE(info.find("data:         matches the header\nnotices:\n"), std::string::npos) << info;
  EXPECT_TRUE(info.ends_with("\nexit 0\n")) << info;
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
  const std::string info = Selfdoc("info " + packed);
  const std::size_t imageEnd = std::stoul(info.substr(info.find("image end:") + 14));
  const std::string image = "head -c " + std::to_string(imageEnd) + " " + packed;

  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " pack /dev/zero -o " + packed, "selfdoc: /dev/zero: a binary file, not text (a NUL at 1:1)\nexit 1\n"},
      {"tr '\\0' x < /dev/zero | " + Packer() + " pack - -o " + packed,
       "selfdoc: standard input:1:65535: line longer than 65,534 characters; --wrap breaks long lines\nexit 1\n"},
      {Packer() + " info /dev/zero",
       "selfdoc: /dev/zero: not a program: it starts with neither the ELF signature nor \"MZ\"\nexit 1\n"},
      {Packer() + " extract - < /dev/zero",
       "selfdoc: standard input: not a program: it starts with neither the ELF signature nor \"MZ\"\nexit 1\n"},
      // Its one line is the first zero: extract reads no further than the piece that shows more.
      {"{ " + image + "; cat " + claims + " /dev/zero; } | " + Packer() + " extract -",
       "selfdoc: standard input: the document does not match its header: data follow line 1, the last line by "
       "LineCount, from offset " + std::to_string(imageEnd + 9) + "\nexit 1\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, AStoppedPackLeavesNothingBehind) {
  const std::string input = WriteFile("in.txt", "one\ntwo\n");
  // The packed file is larger than the limit, so the system stops the packer while it writes.
  const std::string result = Shell("ulimit -f 64; " + Packer() + " pack " + ShellQuote(input) + " -o " +
                                   ShellQuote(dir_ + "/out"));
  // How the stop shows in the exit code is left open; it just must not look like success.
  EXPECT_FALSE(result.ends_with("exit 0\n")) << result;
  // The whole folder is compared, so a temporary file under any other name would be noticed as
  // well as a partial "out".
  EXPECT_EQ(Listing(), std::vector<std::string>{"in.txt"});
}

TEST_F(PackE2eTest, AFailedWriteOfStandardOutputIsAnError) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\n"));
  const std::string packed = ShellQuote(dir_ + "/packed");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  // Outputs this short may sit in a buffer until the program ends, so the failure may show only at
  // the final flush; the tool has to check that too.
  const std::string commands[] = {"--help",           "--version",          "pack --help",
                                  "info " + packed, "extract " + packed, "pack " + input + " -o -"};
  for (const std::string& arguments : commands) {
    // The braces keep the two streams apart: /dev/full takes only standard output, and the 2>&1
    // that Shell adds applies to the group. Without them standard error would go to /dev/full as
    // well and the message would be lost.
    EXPECT_EQ(Shell("{ " + Packer() + " " + arguments + " >/dev/full; }"),
              "selfdoc: standard output: No space left on device\nexit 1\n")
        << arguments;
  }
}

TEST_F(PackE2eTest, MessagesShowControlCharactersEscaped) {
  const std::string escaped = WriteFile("doc\x1B]0;owned\x07.txt", std::string("x\n\x1B[2J\0", 7));
  const std::string c1 = WriteFile("c1\u009B.txt", "text \u0085 next\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(escaped) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + dir_ + "/doc\\x1B]0;owned\\x07.txt: a binary file, not text (a NUL at 2:5)\nexit 1\n");
  EXPECT_EQ(Selfdoc("pack " + ShellQuote(c1) + " -o " + ShellQuote(dir_ + "/out")),
            "selfdoc: " + dir_ + "/c1\\u009B.txt: 1 character not stored: 1 control character (1:6 U+0085)\nexit 0\n");
}

TEST_F(PackE2eTest, StandardInputAndOutputStandForFiles) {
  const std::string packed = ShellQuote(dir_ + "/packed");
  const std::string piped = ShellQuote(dir_ + "/piped");
  const std::string input = ShellQuote(WriteFile("in.txt", "one\ntwo\n"));
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  // Shell's 2>&1 comes after the redirection to the file, so a message on standard error would
  // land in the packed file too, and the cmp below would find it.
  ASSERT_EQ(Shell(Packer() + " pack - -o - < " + input + " > " + piped), "exit 0\n");
  // Byte for byte equal, so a packed file depends on neither the name of its input nor the way it
  // was written.
  EXPECT_EQ(Shell("cmp " + packed + " " + piped), "exit 0\n");

  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " extract - < " + piped, "one\ntwo\nexit 0\n"},
      {Packer() + " extract " + piped + " -o -", "one\ntwo\nexit 0\n"},
      {"cat " + piped + " | " + Packer() + " info - | grep -e '^after data' -e '^data'",
       "after data:   not counted (read as a stream)\ndata:         matches the header\nexit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, WithoutOutputTheDocumentTakesTheInputsNameAndReplacesNoFile) {
  std::filesystem::create_directory(dir_ + "/docs");
  WriteFile("docs/notes.txt", "one\n");
  WriteFile("docs/README.md", "# Title\n");
  const std::string packer = "cd " + ShellQuote(dir_) + " && " + Packer();
  std::vector<std::pair<std::string, std::string>> cases = {
      {"pack docs/notes.txt", "selfdoc: made ./notes\nexit 0\n"},
      {"pack docs/README.md --width 40", "selfdoc: made ./README\nexit 0\n"},
#ifdef SELFDOC_VIEW_WINDOWS_X86_64_BIN
      {"pack docs/notes.txt --target windows-x86_64", "selfdoc: made ./notes.exe\nexit 0\n"},
#endif
      {"pack docs/notes.txt --wrap", "selfdoc: ./notes: exists already; a file is replaced only when -o names it\nexit 1\n"},
      {"pack docs/", "selfdoc: docs/: no file name to name the document after; give -o OUTPUT\nexit 1\n"},
  };
  for (const auto& [arguments, expected] : cases) EXPECT_EQ(Shell(packer + " " + arguments), expected) << arguments;
  EXPECT_EQ(Shell(packer + " extract notes"), "one\nexit 0\n");
  EXPECT_EQ(Shell("cd " + ShellQuote(dir_) + " && test -x notes && test -x README"), "exit 0\n");
  EXPECT_EQ(Shell(packer + " info README | grep '^LineCount'"), "LineCount:    3\nexit 0\n");

  // A name that is taken is never replaced without -o, whatever has it; -o replaces a file.
  std::filesystem::create_symlink("nowhere", dir_ + "/gone");
  WriteFile("gone.txt", "two\n");
  EXPECT_EQ(Shell(packer + " pack gone.txt"),
            "selfdoc: ./gone: exists already; a file is replaced only when -o names it\nexit 1\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/gone"));
  EXPECT_EQ(Shell(packer + " pack gone.txt -o notes"), "exit 0\n");
  EXPECT_EQ(Shell(packer + " extract notes"), "two\nexit 0\n");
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
       "LineCount, from offset " + std::to_string(std::filesystem::file_size(packedPath) - 251) + "\nexit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

// 40,000 lines of a real text: packed in the extended form, which info tells, and given back by
// extract as it was, from the file and from a pipe.
TEST_F(PackE2eTest, FortyThousandLinesPackedInTheExtendedFormAndExtractedAsTheyWere) {
  const std::string input = ShellQuote(WriteFile("licence.txt", testing::TextOfLines(testing::RepeatedLicence(40000))));
  const std::string packed = ShellQuote(dir_ + "/licence");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " info " + packed + " | grep -e '^form' -e '^LineCount' -e '^encoding' -e '^data'",
       "form:         extended: DocHeader (LineCount 0xFFFF), an extension of 28 bytes, then the line data\n"
       "LineCount:    40000 (the extension's)\n"
       "encoding:     code page 437\n"
       "data:         matches the header\n"
       "exit 0\n"},
      {Packer() + " extract " + packed + " | cmp - " + input, "exit 0\n"},
      {"cat " + packed + " | " + Packer() + " extract - | cmp - " + input, "exit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

// A line of each script, emoji and marks: packed in UTF-8, which info tells, and given back by
// extract byte for byte; with --charset cp437 stored in one byte a character, as today.
TEST_F(PackE2eTest, EveryScriptPackedInUtf8AndExtractedAsItWas) {
  const std::string input = ShellQuote(SELFDOC_SOURCE_DIR "/tests/data/multiscript.txt");
  const std::string packed = ShellQuote(dir_ + "/scripts");
  ASSERT_EQ(Selfdoc("pack " + input + " -o " + packed), "exit 0\n");
  const std::pair<std::string, std::string> cases[] = {
      {Packer() + " info " + packed + " | grep -e '^encoding' -e '^longest' -e '^data'",
       "encoding:     UTF-8\n"
       "longest line: 75 characters (line 7)\n"
       "data:         matches the header\n"
       "exit 0\n"},
      {Packer() + " extract " + packed + " | cmp - " + input, "exit 0\n"},
      {Packer() + " pack --charset cp437 " + input + " -o " + packed + " 2>/dev/null && " + Packer() + " info " + packed +
           " | grep -e '^form' -e '^encoding'",
       "form:         old: DocHeader, then the line data\n"
       "encoding:     code page 437\n"
       "exit 0\n"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(Shell(command), expected) << command;
}

TEST_F(PackE2eTest, NoDocumentGoesToATerminalAndNoPartOfOneIntoAPipe) {
  const std::string input = ShellQuote(WriteFile("in.txt", "one\n"));
  // The sleep keeps the terminal open after the packer has ended, so that its screen can still be
  // read.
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
  // wc counts what reached the pipe. The packer's own exit code goes through a file, because the
  // shell reports that of the last command only. The expected text is thus 0 bytes, exit code 1
  // from the packer, and "exit 0" from the final cat.
  EXPECT_EQ(Shell("{ " + Packer() + " pack " + strict + " -o - --strict 2>/dev/null; echo $? > " + status +
                  "; } | wc -c; cat " + status),
            "0\n1\nexit 0\n");
}

TEST_F(PackE2eTest, TakesTheLicencesOfThisMachineAndARenderedManualPage) {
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
  const std::string page = ShellQuote(SELFDOC_SOURCE_DIR "/tests/data/manual/xzless.1.txt");
  const std::string plain = ShellQuote(SELFDOC_SOURCE_DIR "/tests/data/manual/xzless.1.col-b.txt");
  ASSERT_EQ(Shell("grep -q \"$(printf '\\b')\" " + page), "exit 0\n");
  ASSERT_EQ(Shell(Packer() + " pack " + page + " -o " + out + " 2>/dev/null && " + Packer() + " extract " + out +
                  " > " + ShellQuote(dir_ + "/page.back")),
            "exit 0\n");
  ASSERT_EQ(Shell(Packer() + " pack " + plain + " -o " + out + " 2>/dev/null && " + Packer() + " extract " + out +
                  " | cmp - " + ShellQuote(dir_ + "/page.back")),
            "exit 0\n");
}

TEST_F(PackE2eTest, TakesThisProjectsReadmeWithNearForms) {
  const std::string readme = SELFDOC_SOURCE_DIR "/README.md";
  const std::string out = ShellQuote(dir_ + "/out");
  const std::string packed = Selfdoc("pack --plain --charset cp437 " + ShellQuote(readme) + " -o " + out);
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
  // The viewers of the other Linux targets beside the packer, found by their targets' names; their
  // images keep the note too.
  for (const testing::ViewerStub& stub : testing::ViewerStubs()) {
    if (stub.target == "native") continue;
    ASSERT_EQ(Selfdoc("pack /dev/null -o " + packed + " --target " + stub.target), "exit 0\n");
    EXPECT_EQ(Shell(Packer() + " info " + packed + " | head -2"),
              "target:       " + stub.target + "\nviewer:       selfdoc-view " SELFDOC_VERSION "\nexit 0\n");
  }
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
       "selfdoc: --target: 'vax' is not a known target; the targets are " + KnownTargetList() +
           "\nTry 'selfdoc pack --help' for more information.\nexit 2\n"},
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
  // Text after the last LF is dropped and empty lines are kept: "a\n\nb" gives "a" and "". An
  // empty text gives an empty list, so a caller that takes back() needs at least one whole line.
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
  // The order of the rows matters: the initialisers are evaluated from first to last, and later
  // rows read the notes.md and notes.txt that earlier ones wrote. The ending decides in any letter
  // case, --markdown and --plain overrule it, and standard input has no name and so stays plain.
  // At width 12 the frame leaves 10 columns: "Notes" takes 5, with 2 blanks before it and 3 after.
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
    // An exact match: neither the layout nor the frame it draws may cause a message about missing
    // glyphs.
    ASSERT_EQ(Selfdoc(arguments + " -o " + packed), "exit 0\n") << arguments;
    EXPECT_EQ(Selfdoc("extract " + packed), expected + "exit 0\n") << arguments;
  }
}

// The unsigned little-endian number of `width` bytes at `offset` of `bytes`.
uint64_t LittleEndianAt(const std::string& bytes, std::size_t offset, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  return value;
}

std::string HexText(uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::uppercase << std::hex << value;
  return text.str();
}

// Every message says what is wrong, and where: one row a message, the input given and the message
// that what the packer says must hold, whole lines.
TEST_F(PackE2eTest, EveryMessageSaysWhatIsWrongAndWhere) {
  const std::string text = ShellQuote(WriteFile("in.txt", "one\n"));
  const std::string out = " -o " + ShellQuote(dir_ + "/out");
  const std::string viewer = testing::ReadWholeFile(SELFDOC_VIEW_BIN);
  // The viewer's program headers: e_phoff, then e_phnum entries of e_phentsize bytes.
  const uint64_t headersEnd = LittleEndianAt(viewer, 32, 8) + LittleEndianAt(viewer, 56, 2) * LittleEndianAt(viewer, 54, 2);
  const std::string firstBytes = WriteFile("first-100-bytes", viewer.substr(0, 100));
  ASSERT_EQ(Selfdoc("pack " + text + out), "exit 0\n");
  const std::string halfHeader = WriteFile("half-header", testing::ReadWholeFile(dir_ + "/out").substr(0, viewer.size() + 4));
  const std::string longCode = "```\n" + std::string(70000, 'x') + "\n```\n";
  const std::string codeOnLine2 = WriteFile("code.md", longCode);
  const std::string codeInAnItem = WriteFile("item.md", "- item\n\n  ```\n  " + std::string(70000, 'x') + "\n  ```\n");
  std::string marks = "xe";
  for (int i = 0; i < 100; ++i) marks += "\u0301";
  const std::string manyMarks = WriteFile("marks.txt", marks + "\n");
  const std::string none = dir_ + "/none/out";
  struct Row {
    const char* fault;
    std::string arguments;
    std::string message;
    int exitCode;
  };
  const Row rows[] = {
      {"the --strict line of the help", "pack --help",
       "      --strict         refuse INPUT if any character has no glyph, naming where\n"
       "                       the first 20 are and how many more there are (with code\n"
       "                       page 437, which it asks for)\n",
       0},
      {"an output where the file system takes no new file", "pack " + text + " -o /proc/version",
       "selfdoc: /proc/version: Permission denied\n", 1},
      {"an output in a folder that is not there", "pack " + text + " -o " + ShellQuote(none),
       "selfdoc: " + none + ": No such file or directory\n", 1},
      {"info on the first 100 bytes of a viewer", "info " + ShellQuote(firstBytes),
       "selfdoc: " + firstBytes + ": cut short: it ends at byte 100 (0x64), inside the part of the program that its "
       "headers place at bytes 64 to " + std::to_string(headersEnd) + " (0x40 to " + HexText(headersEnd) + ")\n",
       1},
      {"info on a document cut inside its DocHeader", "info " + ShellQuote(halfHeader),
       "selfdoc: " + halfHeader + ": cut short: it ends at byte " + std::to_string(viewer.size() + 4) + " (" +
           HexText(viewer.size() + 4) + "), inside the DocHeader behind its program image (bytes " +
           std::to_string(viewer.size()) + " to " + std::to_string(viewer.size() + 8) + ")\n",
       1},
      {"a line of code too long, on line 2", "pack " + ShellQuote(codeOnLine2) + out,
       "selfdoc: " + codeOnLine2 + ":2:1: line longer than 65,534 characters: code or a table, which are not wrapped\n",
       1},
      {"a line of code too long, in a list item", "pack " + ShellQuote(codeInAnItem) + out,
       "selfdoc: " + codeInAnItem + ":4:3: line longer than 65,534 characters: code or a table, which are not wrapped\n",
       1},
      {"a letter with 100 combining marks is one character", "pack --charset cp437 " + ShellQuote(manyMarks) + out,
       "selfdoc: " + manyMarks + ": 1 character without a code page 437 glyph: 1 stored as near forms, 0 as \"?\" "
       "(1:2 U+0301)\n",
       0},
  };
  for (const Row& row : rows) {
    const std::string said = Selfdoc(row.arguments);
    EXPECT_NE(said.find(row.message), std::string::npos) << row.fault << ":\n" << said.substr(0, 2000);
    EXPECT_TRUE(said.ends_with("exit " + std::to_string(row.exitCode) + "\n")) << row.fault;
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
      {"--charset cp437 " + ShellQuote(dash),
       "selfdoc: " + dash + ": 1 character without a code page 437 glyph: 1 stored as near forms, 0 as \"?\" (3:9 U+2014)\n",
       "Grüße -- hier."},
      {ShellQuote(dash), "", "Grüße \u2014 hier."},
      {ShellQuote(wide),
       "selfdoc: " + wide + ": 1 line has text beyond character 254, further than the viewer scrolls (line 4): code "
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
  // A plain search for pieces of Markdown and HTML anywhere in the line. "#" is looked for only at
  // the start, since in running text it is common, as in "issue #12". The caller strips the
  // indentation first, so an indented heading is found too.
  for (const char* markup : {"](", "**", "```", "|--", "<img", "<br>", "<br/", "<br ", "<p ", "<div", "<a href", "&amp;", "&lt;"}) {
    if (line.find(markup) != std::string::npos) return true;
  }
  return line.starts_with("#");
}

// The first `count` characters of a UTF-8 line.
std::string FirstCharacters(const std::string& line, int count) {
  int characters = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == count) return line.substr(0, at);
  }
  return line;
}

// Strings and not characters, as each glyph takes three bytes in UTF-8. The four cover the rows of
// a table and the rules above, between and below them.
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

  // The title in a double box; the viewer's first page is the page's first lines.
  const std::vector<std::string> lines = LinesOf(page);
  ASSERT_GE(lines.size(), 24u);
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "═";
  EXPECT_EQ(lines[0], "╔" + rule + "╗");
  EXPECT_TRUE(lines[1].starts_with("║") && lines[1].ends_with("║")) << lines[1];
  EXPECT_EQ(lines[2], "╚" + rule + "╝");
  TmuxSession viewer(program, 80, 25);
  ASSERT_TRUE(viewer.WaitFor("ESC to exit"));
  const std::vector<std::string> screen = viewer.Capture();
  for (std::size_t row = 0; row < 24; ++row) {
    EXPECT_EQ(Trimmed(screen[row]), Trimmed(FirstCharacters(lines[row], 80))) << "row " << row + 1;
  }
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

// READMEs of Debian packages, written for GitHub (tests/data/readmes).
TEST_F(PackE2eTest, ReadmesOfPackagesLaidOutReadLikeTheirRenderedPages) {
  int readmes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SELFDOC_SOURCE_DIR "/tests/data/readmes")) {
    const std::string readme = entry.path();
    SCOPED_TRACE(readme);
    ++readmes;
    const std::string program = dir_ + "/readme";
    // Notes on standard error (near forms, long code) are not what is looked at here.
    ASSERT_EQ(Shell(Packer() + " pack " + ShellQuote(readme) + " -o " + ShellQuote(program) + " 2>/dev/null >&2"),
              "exit 0\n");
    ExpectReadsLikeItsRenderedPage(RunCommand(Packer() + " extract " + ShellQuote(program)),
                                   testing::ReadWholeFile(readme));
  }
  EXPECT_GT(readmes, 0);
}

}  // namespace
}  // namespace selfdoc
