// Printing: the exact bytes, the destinations, and the errors that end the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/document_text.hpp"
#include "program_file.hpp"
#include "base/cp437.hpp"
#include "viewer/print.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const KeyWord P = Char('p'), F = Char('f');

std::vector<KeyWord> PrintTo(const std::string& name) {
  // The first character typed replaces the offered "PRN"; an empty name needs the field cleared.
  if (name.empty()) return {P, Ctrl('y'), keys::Enter};
  return Then(Then({P}, Typed(name)), {keys::Enter});
}

TEST(Print, WritesEachLineWithCrLfAndOneFormFeed) {
  struct Case {
    const char* name;
    DocumentFile document;
    std::string output;
  };
  const Case cases[] = {
      {"no lines", {.lineCount = 0, .data = std::string(1, '\0')}, "\x0C"},
      {"the two-line example", {.lines = {"Hi", "\xC4\xC4\xC4"}}, "Hi\r\n\xC4\xC4\xC4\r\n\x0C"},
      {"control bytes and box drawing unchanged", {.lines = {"a\tb\nc\rd", "", "\xC9\xCD\xBB \x82"}},
       "a\tb\nc\rd\r\n\r\n\xC9\xCD\xBB \x82\r\n\x0C"},
  };
  for (const Case& c : cases) {
    const std::string path = TestScratchDir().Path() + "/printed-" + std::to_string(&c - cases) + ".txt";
    const ViewerRun run = RunDocument(c.document, Then(PrintTo(path), {keys::Esc}));
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(ReadWholeFile(path), c.output) << c.name;
  }
}

// Bytes kept in memory, for what a procedure writes.
class KeptBytes final : public ByteSink {
 public:
  void Write(std::span<const uint8_t> bytes) override { kept.append(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
  void Close() override {}
  std::string kept;
};

// Without a screen the document's text is the bytes `selfdoc extract` gives, every byte value a
// glyph (CR and LF among them), and ASCII stand-ins where the locale is not UTF-8.
TEST(DocumentText, IsWhatExtractGivesOrItsAsciiStandIns) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const struct {
    const char* name;
    std::string data;
    int lineCount;
  } cases[] = {
      {"no lines", std::string(1, '\0'), 0},
      {"every byte value, an empty line, box drawing", everyByte + '\0' + '\0' + "\xC9\xCD\xBB \x82" + '\0', 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = DocumentOf({reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()}, c.lineCount);
    KeptBytes utf8, ascii;
    WriteDocumentText(document, true, utf8);
    WriteDocumentText(document, false, ascii);
    // extract writes the text of a document's lines, none for a document without lines.
    EXPECT_EQ(utf8.kept, c.lineCount == 0 ? "" : DocumentText(c.data, TextEncoding::Cp437, true));
    std::string standIns;
    for (const char byte : c.data) standIns += byte == '\0' ? '\n' : AsciiStandIn(static_cast<uint8_t>(byte));
    EXPECT_EQ(ascii.kept, c.lineCount == 0 ? "" : standIns);
  }
}

TEST(Print, LeavesViewAndSearchAsTheyWereAndRedrawsOnlyTheStatusLine) {
  std::vector<std::string> lines = NumberedLines(60);
  lines[39] = "target";
  const std::string path = TestScratchDir().Path() + "/printed-state.txt";
  const std::vector<KeyWord> search = Then(Then({F}, Typed("target")), {keys::Enter, keys::Right});
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines}, Then(Then(search, PrintTo(path)), {keys::Esc}));
  const std::size_t before = search.size();
  const StateSnapshot& was = run.states[before];
  const StateSnapshot& now = run.LastState();
  EXPECT_EQ(now.TopLine, was.TopLine);
  EXPECT_EQ(now.FirstCol, was.FirstCol);
  EXPECT_EQ(now.FoundLine, was.FoundLine);
  EXPECT_EQ(now.FoundCol, was.FoundCol);
  EXPECT_EQ(now.SearchText, was.SearchText);
  EXPECT_EQ(run.LastScreen().cells, run.ScreenBeforeKey(before).cells);
}

TEST(Print, OffersPrnEveryTime) {
  const std::string path = TestScratchDir().Path() + "/printed-twice.txt";
  const ViewerRun run = RunDocument(DocumentFile{.lines = {"a"}}, Then(PrintTo(path), {P, keys::Esc, keys::Esc}));
  EXPECT_EQ(RowText(run.ScreenBeforeKey(run.backend->screens.size() - 2), 25), "DEVICE: PRN");
}

TEST(Print, NamesThatCannotBeOpenedAndCancelledPromptsAreSilent) {
  // A FIFO that nobody reads cannot be opened: the viewer goes on instead of waiting for a reader.
  const std::string fifo = TestScratchDir().File("unread-fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::vector<KeyWord>& keys :
       {PrintTo(TestScratchDir().File("no/such/dir/file")), PrintTo(TestScratchDir().Path()), PrintTo(fifo),
        std::vector<KeyWord>{P, keys::Esc}, std::vector<KeyWord>{P, Char('x'), keys::Break}}) {
    const ViewerRun run = RunDocument(DocumentFile{.lines = {"a"}}, Then(keys, {keys::Esc}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.backend->tones.empty());
    EXPECT_EQ(run.LastScreen().cells, run.ScreenBeforeKey(0).cells);
    EXPECT_EQ(run.backend->StandardOutputText(), "");
  }
}

// The document's own file is never printed onto, by whatever name it is reached, nor when it is
// the standard output (`./doc >> doc`): it stays as it was, and the viewer goes on as after a
// device that cannot be opened. A copy of it is printed to as any other file.
TEST(Print, NeverWritesOntoTheDocumentsOwnFile) {
  const std::string bytes = DocumentBytes(DocumentFile{.lines = {"one", "two"}});
  const std::string program = WriteTempFile(bytes, "own.exe");
  const std::string folder = program.substr(0, program.rfind('/'));
  ASSERT_EQ(::link(program.c_str(), (folder + "/hard-link").c_str()), 0);
  ASSERT_EQ(::symlink(program.c_str(), (folder + "/symbolic-link").c_str()), 0);
  const std::string copy = folder + "/copy";
  WriteWholeFile(copy, bytes);
  struct Case {
    const char* name;
    std::string device;
    std::string standardOutput;
    bool printed;
  };
  const Case cases[] = {
      {"its path", program, "", false},
      {"a hard link", folder + "/hard-link", "", false},
      {"a symbolic link", folder + "/symbolic-link", "", false},
      {"another path to it", folder + "/../" + folder.substr(folder.rfind('/') + 1) + "/own.exe", "", false},
      {"the standard output appended to it", "", program, false},
      {"a copy of it", copy, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<KeyWord> keys = Then(PrintTo(c.device), {keys::Esc});
    const ViewerRun run =
        RunHeadless(program, {keys.begin(), keys.end()}, {.standardOutput = c.standardOutput});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadWholeFile(program), bytes);
    EXPECT_EQ(ReadWholeFile(copy), c.printed ? "one\r\ntwo\r\n\x0C" : bytes);
    EXPECT_TRUE(run.backend->tones.empty());
    EXPECT_EQ(run.LastScreen().cells, run.ScreenBeforeKey(0).cells);
  }
}

TEST(Print, EmptyNameWritesToTheStandardOutput) {
  const ViewerRun run = RunDocument(DocumentFile{.lines = {"one", "two"}}, Then(PrintTo(""), {keys::Esc}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.backend->StandardOutputText(), "one\r\ntwo\r\n\x0C");
}

// The run-time error ends the program at once, its report written once the terminal is given
// back; a Ctrl-Break recorded before it is acted on at that end instead: "^C", code 255, no report.
TEST(Print, FullDiskEndsTheProgramWithTheRuntimeError) {
  struct Case {
    std::vector<KeyWord> before;
    int exitCode;
    std::string report, console;
  };
  for (const Case& c : {Case{{}, 101, "Runtime error 101 at ", "Working ..."},
                        Case{{keys::Break}, 255, "", "Working ...^C\r\n"}}) {
    const ViewerRun run =
        RunDocument(DocumentFile{.lines = {"one", "two"}}, Then(Then(c.before, PrintTo("/dev/full")), {keys::Esc}));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.backend->StandardOutputText().substr(0, 21), c.report);
    EXPECT_EQ(run.backend->directConsole, c.console);
    EXPECT_TRUE(run.backend->restored);
    // It ended at once: the Esc behind it was never read (the Ctrl-Break's end drops it).
    EXPECT_EQ(run.backend->keys.size() + static_cast<std::size_t>(run.backend->keysFlushed), 1u);
  }
}

}  // namespace
}  // namespace selfdoc::testing
