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
#include <optional>
#include <random>
#include <vector>

#include "viewer/session.hpp"
#include "base/doc_format.hpp"
#include "base/limits.hpp"
#include "base/runtime_error.hpp"
#include "document/load_document.hpp"
#include "posix/byte_file.hpp"
#include "posix/large_block.hpp"
#include "damaged_documents.hpp"
#include "executables.hpp"
#include "program_file.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const char NoMemory[] = "ERROR!  Insufficient memory to initialize data!\r\n";

TEST(ImageEnd, DosHeaderRule) {
  struct Case {
    int bytesInLastPage, pageCount;
    int imageEnd;
  };
  for (const Case& c : {Case{0, 48, 24576}, Case{256, 48, 24320}, Case{100, 130, 66148}, Case{0, 128, 65536},
                        Case{0xFFFF, 0xFFFF, 65534 * 512 + 0xFFFF}}) {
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
  Document& loaded = run.session->document;
  EXPECT_EQ(loaded.IndexedLines(), 2);
  EXPECT_EQ(loaded.Line(1), loaded.DocData.get());
  EXPECT_EQ(loaded.Line(2), loaded.DocData.get() + 3);
  EXPECT_EQ(run.session->view.LastTopLine, 1);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 2), "\xC4\xC4\xC4");
}

TEST(LoadDocument, LastTopLineFollowsTheScreenRows) {
  struct Case {
    int lines, rows;
    int lastTopLine;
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
  EXPECT_EQ(run.session->document.IndexedLines(), 1);
  EXPECT_EQ(run.session->document.Line(1), run.session->document.DocData.get());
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
    int lineCount;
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
  EXPECT_EQ(run.session->document.Line(2), run.session->document.DocData.get() + 65535);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 2), std::string(80, 'x'));
}

// Random line data: lines of 0 to a few hundred bytes, now and then one of more than 65,535 bytes
// without a NUL, the last one with or without its NUL, and a line count that may say fewer lines
// or more than the data holds.
struct RandomLines {
  std::vector<uint8_t> data;
  int lineCount = 0;
};

RandomLines MakeRandomLines(std::mt19937& random) {
  RandomLines made;
  const int lines = static_cast<int>(random() % 60);
  for (int line = 0; line < lines; ++line) {
    if (random() % 12 == 0) {
      made.data.insert(made.data.end(), 65535 + random() % 3000, 'x');
    } else {
      for (std::size_t i = random() % 300; i > 0; --i) made.data.push_back(static_cast<uint8_t>('a' + random() % 26));
    }
    if (line + 1 < lines || random() % 2 == 0) made.data.push_back(0);
  }
  if (made.data.empty()) made.data.push_back(0);
  made.lineCount = std::max(0, lines + static_cast<int>(random() % 7) - 3);
  return made;
}

// However the lines are asked for, one at a time, from far ahead or by the bytes they hold, the
// index gives the lines of the one pass over the data, and reaches no further than asked.
TEST(LineIndex, GrowsAsAskedWithTheLinesOfTheOneLinearPass) {
  std::mt19937 random(28);
  for (int round = 0; round < 300; ++round) {
    const RandomLines made = MakeRandomLines(random);
    const std::vector<std::size_t> starts = ReferenceLineStarts(made.data, made.lineCount);
    const int lastEntry = static_cast<int>(starts.size());
    Document document = DocumentOf(made.data, made.lineCount);
    const uint8_t* data = document.DocData.get();
    ASSERT_EQ(document.IndexedLines(), 1);
    int indexed = 1;
    for (int ask = 0; ask < 12; ++ask) {
      if (random() % 2 == 0) {
        const int line = 1 + static_cast<int>(random() % static_cast<unsigned>(lastEntry));
        ASSERT_EQ(document.Line(line), data + starts[static_cast<std::size_t>(line) - 1]) << round << ": line " << line;
        indexed = std::max(indexed, line);
      } else {
        // A byte at or after the start of a line already indexed, as a search finds one.
        const int first = 1 + static_cast<int>(random() % static_cast<unsigned>(indexed));
        const std::size_t from = starts[static_cast<std::size_t>(first) - 1];
        const std::size_t offset = from + random() % (made.data.size() + 1 - from);
        // The lines that begin at or before it: the index reaches the last of them, its holder.
        const auto begun = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
        ASSERT_EQ(document.LineHolding(offset, first), begun) << round << ": offset " << offset;
        indexed = std::max(indexed, begun);
      }
      ASSERT_EQ(document.IndexedLines(), indexed) << round;
    }
  }
}

// Tens of thousands of lines, short ones past many checkpoints of lines and long ones past
// checkpoints of bytes: each line asked for in any order, forward and back, as LineUp and LineDown
// ask, is where the one pass puts it. The lines of a count far beyond the data begin at its end.
TEST(LineIndex, FindsEveryLineFromTheNearestPlaceInAnyOrder) {
  std::mt19937 random(31);
  std::vector<uint8_t> data;
  constexpr int Lines = 30000;
  for (int line = 1; line <= Lines; ++line) {
    const std::size_t length = line % 3000 == 0 ? 70000 : random() % 12;
    for (std::size_t i = 0; i < length; ++i) data.push_back(static_cast<uint8_t>('a' + random() % 26));
    data.push_back(0);
  }
  // Each long line is two by the line rule; five lines more than the data holds are counted.
  const int dataLines = Lines + Lines / 3000;
  const std::vector<std::size_t> starts = ReferenceLineStarts(data, dataLines + 5);
  const int lastEntry = static_cast<int>(starts.size());
  Document document = DocumentOf(data, lastEntry);
  const uint8_t* text = document.DocData.get();
  for (int ask = 0; ask < 2000; ++ask) {
    const int line = 1 + static_cast<int>(random() % static_cast<unsigned>(lastEntry));
    for (const int near : {line, std::max(line - 1, 1), std::min(line + 1, lastEntry)}) {
      ASSERT_EQ(document.Line(near), text + starts[static_cast<std::size_t>(near) - 1]) << "line " << near;
    }
  }

  Document far = DocumentOf(data, limits::MaxLineCount);
  EXPECT_EQ(far.Line(limits::MaxLineCount), far.DocData.get() + data.size());
  EXPECT_EQ(far.Line(dataLines), far.DocData.get() + starts[static_cast<std::size_t>(dataLines) - 1]);
  EXPECT_EQ(far.Line(dataLines + 1), far.DocData.get() + data.size());
  EXPECT_EQ(far.LineHolding(data.size(), 1), limits::MaxLineCount);
  EXPECT_EQ(far.LineHolding(data.size() - 1, 1), dataLines);
}

// The index reaches the lines the view has shown, searched or printed, and no further.
TEST(LineIndex, ReachesNoFurtherThanTheViewHasGone) {
  const KeyWord F = Char('f'), P = Char('p');
  struct Case {
    const char* name;
    std::vector<ScriptedInput> script;
    int indexed;
  };
  const std::vector<KeyWord> findLine500 = Then(Then({F}, Typed("line 500")), {keys::Enter});
  const Case cases[] = {
      {"the first page", {}, 24},
      {"Down", {keys::Down}, 25},
      {"PgDn twice", {keys::PgDn, keys::PgDn}, 72},
      {"a resize to more rows", {ResizeTo(40, 80)}, 39},
      {"a search that finds nothing", {F, Char('z'), keys::Enter}, 24},
      {"a search that finds line 500, at mid-screen", {findLine500.begin(), findLine500.end()}, 500 + 11},
      {"End", {keys::End}, 1000},
      {"a print", {P, Ctrl('y'), keys::Enter}, 1000},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedInput> script = c.script;
    script.push_back(keys::Esc);
    const ViewerRun run = RunScript(DocumentFile{.lines = NumberedLines(1000)}, script);
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_EQ(run.session->document.IndexedLines(), c.indexed) << c.name;
  }
}

// A file in memory that cannot be mapped, as on a system without mappings: its data is read, and
// every read's size is kept.
class ReadOnlySource final : public ByteSource {
 public:
  explicit ReadOnlySource(std::string bytes) : bytes_(std::move(bytes)) {}
  void Seek(uint64_t position) override { position_ = static_cast<std::size_t>(position); }
  std::size_t ReadUpTo(void* dest, std::size_t count) override {
    const std::size_t n = std::min(count, static_cast<std::size_t>(BytesLeft()));
    std::memcpy(dest, bytes_.data() + position_, n);
    position_ += n;
    reads.push_back(n);
    return n;
  }
  uint64_t BytesLeft() override { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  void Close() override {}

  std::vector<std::size_t> reads;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

TEST(LoadDocument, FileThatCannotBeMappedIsReadInBlocksOf4096Bytes) {
  const std::string data = std::string(3000, 'a') + '\0' + std::string(6998, 'b') + '\0';
  const std::string bytes = DocumentBytes(DocumentFile{.lineCount = 2, .data = data, .imageEnd = 24320});
  ReadOnlySource source(bytes);
  std::optional<Document> document = LoadDocument(source, AllocateLargeBlock);
  ASSERT_TRUE(document);
  // The image end's fields and DocHeader come first; the data is the last three reads.
  ASSERT_GE(source.reads.size(), 3u);
  EXPECT_EQ(std::vector<std::size_t>(source.reads.end() - 3, source.reads.end()), (std::vector<std::size_t>{4096, 4096, 1808}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(document->DocData.get()), data.size()), data);
  EXPECT_EQ(document->DocData[data.size()], 0);
  EXPECT_EQ(document->Line(2), document->DocData.get() + 3001);

  ReadOnlySource tooShort(std::string(100, 'x'));
  uint8_t dest[200];
  RuntimeErrorsThrown runtimeErrors;
  try {
    ReadDocData(tooShort, dest, 200);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, errors::ShortRead);
  }
}

// The data seen in place: the file's bytes, then a NUL where the file goes on, ends or where its
// data ends on a page boundary; still there once the file is closed.
TEST(LoadDocument, MappedDataEndsInANulWhereverItEndsInItsPage) {
  struct Case {
    std::size_t offset, count;
    std::string after;  // what the file holds behind the data
  };
  for (const Case& c : {Case{0, 4096, "x"}, Case{0, 4095, ""}, Case{100, 3996, "after"}, Case{100, 3996, ""},
                        Case{4095, 1, "y"}, Case{5000, 10000, "tail"}, Case{8191, 8193, ""}}) {
    std::string data(c.count, 'd');
    for (std::size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>('a' + i % 26);
    const std::string path = WriteTempFile(std::string(c.offset, 'h') + data + c.after, "mapped.bin");
    ByteFile file;
    file.OpenForReading(path);
    file.Seek(c.offset);
    const MemoryBlock block = file.MapBytes(c.count);
    file.Close();
    ASSERT_TRUE(block) << c.offset << " " << c.count;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), c.count), data) << c.offset << " " << c.count;
    EXPECT_EQ(block[c.count], 0) << c.offset << " " << c.count;
  }
}

// Where the running program's own file cannot be cut short, a mapped file that is: a page of it
// that is gone is the read error 100 (the report is looked at by the end-to-end tests).
TEST(LoadDocumentDeathTest, PageOfAFileCutShortIsTheReadError100) {
  const std::string path = WriteTempFile(std::string(100, 'h') + std::string(100000, 'x'), "cut.bin");
  EXPECT_EXIT(
      {
        ByteFile file;
        file.OpenForReading(path);
        file.Seek(100);
        const MemoryBlock block = file.MapBytes(100000);
        file.Close();
        if (!block || ::truncate(path.c_str(), 200) != 0) std::_Exit(1);
        std::_Exit(block[50000]);
      },
      ::testing::ExitedWithCode(100), "");
}

struct FailureCase {
  const char* name;
  DocumentFile document;
  int exitCode;
  std::string console;  // after "Working ..."
  std::string report;   // the start of what the standard output got
  int fileSize = 0;     // the file cut to this many bytes; 0: whole
  std::string file;     // the file's bytes in place of the document's, where not ""
};

TEST(LoadDocument, FailuresEndWithTheirMessageOrTheRuntimeError) {
  const FailureCase cases[] = {
      {"DataSize 0", {.lines = {"a"}, .dataSize = 0}, 2, NoMemory, ""},
      {"DataSize 0 and no lines", {.lineCount = 0, .dataSize = 0}, 2, NoMemory, ""},
      {"16,383 lines", {.lines = {"a"}, .lineCount = 16383}, 2, NoMemory, ""},
      {"16,384 lines", {.lines = {"a"}, .lineCount = 16384}, 2, NoMemory, ""},
      {"65,534 lines", {.lines = {"a"}, .lineCount = 65534}, 2, NoMemory, ""},
      {"negative DataSize", {.lines = {"a"}, .dataSize = -5}, 2, NoMemory, ""},
      {"DataSize beyond the end of the file", {.lines = {"abc"}, .dataSize = 1000}, 100, "", "Runtime error 100 at "},
      {"DataSize 2,147,483,647", {.lines = {"abc"}, .dataSize = 0x7FFFFFFF}, 100, "", "Runtime error 100 at "},
      {"image end beyond the end of the file", {.lines = {"a"}, .imageEnd = 70000}, 100, "", "Runtime error 100 at ", 600},
      {"ELF headers that point far past the file", {}, 100, "", "Runtime error 100 at ", 0,
       ElfFileWithSectionTableAt(0x7FFFFFFFFFFFFFFF)},
  };
  for (const FailureCase& c : cases) {
    std::string bytes = c.file.empty() ? DocumentBytes(c.document) : c.file;
    if (c.fileSize > 0) bytes.resize(static_cast<std::size_t>(c.fileSize));
    const ViewerRun run = RunHeadless(WriteTempFile(bytes), {keys::Esc});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.backend->directConsole, "Working ..." + c.console) << c.name;
    EXPECT_EQ(run.backend->StandardOutputText().substr(0, c.report.size()), c.report) << c.name;
    EXPECT_TRUE(run.backend->screens.empty()) << c.name;  // no page, no key read
  }
}

// The extended form, sound and damaged: a damaged head is the read error 100, one the viewer
// cannot load the memory failure, as a damaged or impossible DocHeader is.
TEST(LoadDocument, ExtendedFormSoundOrDamaged) {
  for (const DamagedDocument& c : DamagedDocuments()) {
    const ViewerRun run = RunHeadless(WriteTempFile(DamagedDocumentBytes(c)), {keys::Esc});
    EXPECT_EQ(run.exitCode, c.viewerExit) << c.name;
    if (c.viewerExit == 0) {
      for (std::size_t row = 0; row < c.rows.size(); ++row) {
        EXPECT_EQ(RowText(run.ScreenBeforeKey(0), static_cast<int>(row) + 1), c.rows[row]) << c.name;
      }
      continue;
    }
    EXPECT_EQ(run.backend->directConsole, "Working ..." + std::string(c.viewerExit == 2 ? NoMemory : "")) << c.name;
    const std::string report = c.viewerExit == 100 ? "Runtime error 100 at " : "";
    EXPECT_EQ(run.backend->StandardOutputText().substr(0, report.size()), report) << c.name;
    EXPECT_TRUE(run.backend->screens.empty()) << c.name;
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
