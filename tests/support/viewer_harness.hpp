// Runs the whole viewer headless: a document file made for the test, a scripted keyboard, and the
// screen, state, tones and exit code kept for the assertions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless_ports.hpp"
#include "key_words.hpp"
#include "scratch_dir.hpp"
#include "base/keys.hpp"
#include "viewer/session.hpp"

namespace selfdoc::testing {

// A document as the packer would write it, with every field open to be got wrong on purpose.
struct DocumentFile {
  uint8_t bodyAttr = 0x1E;
  uint8_t barAttr = 0x70;
  std::vector<std::string> lines;
  // DocHeader's LineCount; default: lines.size(), or ExtendedFormMark where there is an extension.
  std::optional<uint16_t> lineCount;
  std::optional<int32_t> dataSize;    // default: the size of the line data
  std::optional<std::string> extension;  // the bytes between DocHeader and the data: the extended form
  std::optional<std::string> data;    // default: the lines, each with its NUL
  std::string trailer;                // bytes after the data
  uint32_t imageEnd = 64;             // where the (DOS-style) image ends
};

// A record of an extension: its tag, flags and value; its Length the value's size unless given.
struct ExtensionRecord {
  uint16_t tag;
  uint16_t flags;
  std::string value;
  std::optional<uint32_t> length;
};
// `value` as `width` little-endian bytes.
std::string LittleEndianBytes(uint64_t value, int width);
// An extension of these records: ExtensionSize (their bytes and its own 4, unless given), then each.
std::string ExtensionBytes(const std::vector<ExtensionRecord>& records, std::optional<uint32_t> size = {});
// The extension of a document of `lineCount` lines in `encoding`, as the packer writes it.
std::string ExtensionOf(uint32_t lineCount, TextEncoding encoding = TextEncoding::Cp437);
// A document of these lines of UTF-8, in the extended form.
DocumentFile Utf8Document(std::vector<std::string> lines);

// The bytes of such a file: a DOS executable header whose page fields give imageEnd, padding up to
// imageEnd, DocHeader, the data and the trailer.
std::string DocumentBytes(const DocumentFile& document);
// Writes the bytes to a new file in the test program's scratch folder and returns its path.
std::string WriteTempFile(const std::string& bytes, const std::string& name = "doc.exe");
// A scratch folder for the whole test program, removed when the program ends.
const ScratchDir& TestScratchDir();

struct StateSnapshot {
  int TopLine;
  int FirstCol;
  int FoundLine;
  int FoundCol;
  std::string SearchText;
};

struct ViewerRun {
  int exitCode = -1;
  std::unique_ptr<HeadlessPorts> backend;
  std::unique_ptr<Session> session;   // as the run left it
  std::vector<StateSnapshot> states;  // each time a key was asked for, like backend->screens

  const ScreenModel& LastScreen() const { return backend->screens.back(); }
  const StateSnapshot& LastState() const { return states.back(); }
  // The screen as it was when the viewer asked for key `i` (0 = the first page).
  const ScreenModel& ScreenBeforeKey(std::size_t i) const { return backend->screens.at(i); }
};

struct RunOptions {
  int rows = 25;
  int cols = 80;
  bool monochrome = false;
  std::string commandTail;
  std::string programStartName;  // what the backend gives when the program path is ""
  std::string standardOutput;    // a file the standard output appends to; "": one of the run's own
};

ViewerRun RunHeadless(const std::string& programPath, std::vector<ScriptedInput> script, const RunOptions& options = {});
ViewerRun RunDocument(const DocumentFile& document, std::vector<KeyWord> keys, const RunOptions& options = {});
// A run whose keyboard script holds text, pastes and resizes besides keys.
ViewerRun RunScript(const DocumentFile& document, std::vector<ScriptedInput> script, const RunOptions& options = {});

// keys + more.
std::vector<KeyWord> Then(std::vector<KeyWord> keys, const std::vector<KeyWord>& more);

// A document of the given data and line count, indexed as loading leaves it (line 1).
Document DocumentOf(std::span<const uint8_t> data, int lineCount);

// What FindFolded must give, found the plain way: the first place at or after `start` where every
// byte of the text, folded, equals the pattern's and none is a NUL; NotFound where there is none.
std::size_t ReferenceFind(std::span<const uint8_t> text, std::size_t start, std::string_view pattern);

// Where lines 1 to the greater of 1 and `lineCount` begin in `data`, found the plain way: one
// after another, each ended by its NUL or by 65,535 bytes without one; the lines the data runs out
// before begin at its end.
std::vector<std::size_t> ReferenceLineStarts(std::span<const uint8_t> data, int lineCount);

// What FindNext must give, found the plain way: each line after `foundLine` folded to its NUL and
// searched, its first match taken when its column fits FoundCol, up to line `lineCount`. The line
// and column of the match, or `lineCount` (or `foundLine` beyond it) and NoMatch.
std::pair<int, int> ReferenceFindNext(std::span<const uint8_t> data, int lineCount, int foundLine,
                                      const std::string& pattern);

// A long line: character n of it is the last digit of n, so the column shown can be read off.
std::string DigitLine(int length);

// Lines "Line 1" ... "Line n".
std::vector<std::string> NumberedLines(int count);
// The text of screen row `row` with trailing blanks removed.
std::string RowText(const ScreenModel& screen, int row);
// The attributes of screen row `row`, one character a cell: 'm' where the attribute is `marked`,
// '.' elsewhere.
std::string Marks(const ScreenModel& screen, int row, uint8_t marked);

}  // namespace selfdoc::testing
