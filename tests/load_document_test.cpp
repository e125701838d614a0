// Finding and loading the document behind the program image, its line index, and every way
// loading can fail.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "viewer/session.hpp"
#include "text/doc_format.hpp"
#include "document/load_document.hpp"
#include "terminal/screen.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const char NoMemory[] = "ERROR!  Insufficient memory to initialize data!\r\n";

TEST(ImageEnd, DosHeaderRule) {
  struct Case {
    uint16_t bytesInLastPage, pageCount;
    uint32_t imageEnd;
  };
  for (const Case& c : {Case{0, 48, 24576}, Case{256, 48, 24320}, Case{100, 130, 66148}, Case{0, 128, 65536},
                        Case{0xFFFF, 0xFFFF, 65534u * 512u + 0xFFFFu}}) {
    EXPECT_EQ(DosImageEnd(c.bytesInLastPage, c.pageCount), c.imageEnd);
  }
}

TEST(ImageEnd, ElfFileEndsWhereItsHeadersSectionsAndSegmentsEnd) {
  // This test program carries nothing behind its image.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(self)), {});
  const auto read = [&](uint64_t offset, void* dest, std::size_t count) {
    ASSERT_LE(offset + count, bytes.size());
    std::memcpy(dest, bytes.data() + offset, count);
  };
  EXPECT_EQ(FindImageEnd(read, bytes.size()), bytes.size());
}

TEST(ImageEnd, FileWithoutTheUsualSignatureIsReadTheSameWay) {
  DocumentFile document{.lines = {"Hi"}, .imageEnd = 24320};
  std::string bytes = DocumentBytes(document);
  bytes[0] = 'X';
  bytes[1] = 'Y';
  const ViewerRun run = RunHeadless(WriteTempFile(bytes), {keys::Esc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), "Hi");
}

TEST(LoadDocument, WorkedExampleIsIndexedAndShown) {
  const DocumentFile document{.bodyAttr = 0x1E, .barAttr = 0x70, .lines = {"Hi", "\xC4\xC4\xC4"}, .imageEnd = 24320};
  const std::string bytes = DocumentBytes(document);
  ASSERT_EQ(bytes.size(), 24320u + 15);
  EXPECT_EQ(bytes.substr(24320, 8), std::string("\x1E\x70\x02\x00\x07\x00\x00\x00", 8));

  const ViewerRun run = RunHeadless(WriteTempFile(bytes), {keys::Esc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.session->document.LineTable[1], run.session->document.DocData.get());
  EXPECT_EQ(run.session->document.LineTable[2], run.session->document.DocData.get() + 3);
  EXPECT_EQ(run.session->document.LineTable[3], nullptr);
  EXPECT_EQ(run.session->view.LastTopLine, 1);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 2), "\xC4\xC4\xC4");
}

TEST(LoadDocument, LastTopLineFollowsTheScreenRows) {
  struct Case {
    int lines, rows;
    int32_t lastTopLine;
  };
  for (const Case& c : {Case{24, 25, 1}, Case{25, 25, 2}, Case{1000, 25, 977}, Case{1000, 50, 952}, Case{0, 25, 1}}) {
    DocumentFile document{.lines = NumberedLines(c.lines)};
    if (c.lines == 0) document.data = std::string(1, '\0');  // the smallest loadable document
    const ViewerRun run = RunDocument(document, {keys::Esc}, {.rows = c.rows});
    EXPECT_EQ(run.session->view.LastTopLine, c.lastTopLine) << c.lines << " lines on " << c.rows << " rows";
  }
}

TEST(LoadDocument, DocumentOfNoLinesLoadsAsOneNul) {
  const ViewerRun run = RunDocument(DocumentFile{.lineCount = 0, .data = std::string(1, '\0')}, {keys::Esc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.session->document.LineTable[1], run.session->document.DocData.get());
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), "");
}

TEST(LoadDocument, OnlyNulEndsALineAndTrailingBytesChangeNothing) {
  const ViewerRun run = RunDocument(DocumentFile{.lines = {"a\tb\nc\rd", "next"}, .trailer = "junk\0more"},
                                    {keys::Esc});
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), "a\tb\nc\rd");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 2), "next");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 3), "");
}

TEST(LoadDocument, LineDataThatDoesNotMatchTheCountStaysInsideTheData) {
  struct Case {
    const char* name;
    std::string data;
    uint16_t lineCount;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"fewer lines than counted", std::string("one\0two\0", 8), 5, {"one", "two", "", "", ""}},
      {"last line without its NUL", std::string("one\0two", 7), 2, {"one", "two", ""}},
      {"no NUL at all", "abc", 3, {"abc", "", ""}},
      {"more lines than counted", std::string("a\0b\0c\0", 6), 2, {"a", "b", ""}},
  };
  for (const Case& c : cases) {
    const ViewerRun run = RunDocument(DocumentFile{.lineCount = c.lineCount, .data = c.data},
                                      {keys::End, Char('p'), keys::Esc, Char('f'), Char('z'), keys::Enter, keys::Esc});
    EXPECT_EQ(run.exitCode, 0) << c.name;
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(RowText(run.ScreenBeforeKey(0), static_cast<int>(row) + 1), c.rows[row]) << c.name;
    }
  }
}

TEST(LoadDocument, LineOfMoreThan65535BytesContinuesAsTheNextLine) {
  const std::string longLine(70000, 'x');
  const ViewerRun run = RunDocument(DocumentFile{.lines = {longLine, "after"}}, {keys::Esc});
  EXPECT_EQ(run.session->document.LineTable[2], run.session->document.DocData.get() + 65535);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 2), std::string(80, 'x'));
}

struct FailureCase {
  const char* name;
  DocumentFile document;
  int exitCode;
  std::string console;  // after "Working ..."
  std::string report;   // the start of what the standard output got
};

TEST(LoadDocument, FailuresEndWithTheirMessageOrTheRuntimeError) {
  const FailureCase cases[] = {
      {"DataSize 0", {.lines = {"a"}, .dataSize = 0}, 2, NoMemory, ""},
      {"DataSize 0 and no lines", {.lineCount = 0, .dataSize = 0}, 2, NoMemory, ""},
      {"16,383 lines", {.lines = {"a"}, .lineCount = 16383}, 2, NoMemory, ""},
      {"16,384 lines", {.lines = {"a"}, .lineCount = 16384}, 2, NoMemory, ""},
      {"65,535 lines", {.lines = {"a"}, .lineCount = 65535}, 2, NoMemory, ""},
      {"negative DataSize", {.lines = {"a"}, .dataSize = -5}, 2, NoMemory, ""},
      {"DataSize beyond the end of the file", {.lines = {"abc"}, .dataSize = 1000}, 100, "", "Runtime error 100 at "},
      {"DataSize 2,147,483,647", {.lines = {"abc"}, .dataSize = 0x7FFFFFFF}, 100, "", "Runtime error 100 at "},
      {"image end beyond the end of the file", {.lines = {"a"}, .imageEnd = 70000}, 100, "", "Runtime error 100 at "},
  };
  for (const FailureCase& c : cases) {
    std::string bytes = DocumentBytes(c.document);
    if (c.document.imageEnd == 70000) bytes.resize(600);
    const ViewerRun run = RunHeadless(WriteTempFile(bytes), {keys::Esc});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.backend->directConsole, "Working ..." + c.console) << c.name;
    EXPECT_EQ(run.backend->StandardOutputText().substr(0, c.report.size()), c.report) << c.name;
    EXPECT_TRUE(run.backend->screens.empty()) << c.name;  // no page, no key read
  }
}

TEST(LoadDocument, BareViewerWithNothingAppendedIsTheReadError100) {
  // A file that ends right at its image end, like the viewer with no document behind it.
  std::string bytes = DocumentBytes(DocumentFile{.lines = {"a"}});
  bytes.resize(64);
  const ViewerRun run = RunHeadless(WriteTempFile(bytes), {keys::Esc});
  EXPECT_EQ(run.exitCode, 100);
  const std::string report = run.backend->StandardOutputText();
  EXPECT_TRUE(report.rfind("Runtime error 100 at ", 0) == 0) << report;
  ASSERT_EQ(report.size(), std::strlen("Runtime error 100 at XXXX:XXXX.\r\n"));
  EXPECT_EQ(report.substr(25, 1), ":");
  EXPECT_EQ(report.substr(30), ".\r\n");
  EXPECT_EQ(report.find_first_not_of("0123456789ABCDEF", 21), 25u);
}

TEST(LoadDocument, MissingFileIsReportedUpperCased) {
  const std::string dir = TestScratchDir().File("missing");
  std::filesystem::create_directories(dir + "/sub.dir");
  struct Case {
    std::string path;
    std::string shown;
  };
  for (const Case& c : {Case{dir + "/gone/viewer.exe", dir + "/GONE/VIEWER.EXE"},
                        Case{dir + "/sub.dir", dir + "/SUB.DIR"}}) {
    std::string upper;
    for (char ch : c.shown) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const ViewerRun run = RunHeadless(c.path, {keys::Esc});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.backend->directConsole, "Working ...Fatal Error!  Unable to locate " + upper + "\r\n");
  }
}

// A program that cannot find its own file names the one it was started by, and never falls back
// on a file of the current folder, even one of the name it was started by.
TEST(LoadDocument, NoProgramPathIsNotFoundWhateverTheCurrentFolderHolds) {
  const std::string dir = TestScratchDir().File("empty-cwd");
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/README.EXE", std::ios::binary) << DocumentBytes(DocumentFile{.lines = {"readme"}});
  std::ofstream(dir + "/doc", std::ios::binary) << DocumentBytes(DocumentFile{.lines = {"doc"}});
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const ViewerRun run = RunHeadless("", {keys::Esc}, {.programStartName = "doc"});
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.backend->directConsole, "Working ...Fatal Error!  Unable to locate DOC\r\n");
}

TEST(LoadDocument, FileThatCannotBeOpenedIsTheRuntimeErrorOfTheOpen) {
  // A socket is present and not a directory, but no one can open it, root included.
  const std::string path = TestScratchDir().File("socket.exe");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const ViewerRun run = RunHeadless(path, {keys::Esc});
  close(listener);
  EXPECT_EQ(run.exitCode, ENXIO);
  EXPECT_EQ(run.backend->StandardOutputText().substr(0, 21), "Runtime error 006 at ");
}

}  // namespace
}  // namespace selfdoc::testing
