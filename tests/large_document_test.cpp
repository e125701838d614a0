// Documents of megabytes and of tens of thousands of lines, shown, moved through, searched and
// printed to their last line, and the large blocks that hold a document's data where its file
// cannot be mapped: laid on a huge-page boundary from 1 MiB on.
#include <gtest/gtest.h>

#include <cstdint>

#include "posix/large_block.hpp"
#include "program_file.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(AllocateLargeBlock, WholePagesAndHugePagesFromOneMebibyte) {
  struct Case {
    std::size_t size, alignment;
  };
  for (const Case& c : {Case{1, 4096}, Case{4096, 4096}, Case{4097, 4096}, Case{MiB - 1, 4096}, Case{MiB, 2 * MiB},
                        Case{2 * MiB, 2 * MiB}, Case{2 * MiB + 1, 2 * MiB}, Case{5 * MiB + 12345, 2 * MiB}}) {
    MemoryBlock block = AllocateLargeBlock(c.size);
    ASSERT_TRUE(block) << c.size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % c.alignment, 0u) << c.size;
    // Every byte of the block is there to be written.
    block[0] = 1;
    block[c.size - 1] = 2;
    EXPECT_EQ(block[c.size - 1], 2) << c.size;
  }
}

TEST(LargeDocument, FirstAndLastPagesAndASearchToTheEnd) {
  constexpr int LineCount = 16000;
  std::vector<std::string> lines;
  for (int i = 1; i <= LineCount; ++i) {
    std::string line = "Line " + std::to_string(i) + " ";
    lines.push_back(line + std::string(140 - line.size(), '.'));
  }
  lines.back() = "the very end";
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines},
                                    Then({keys::End, keys::Home, Char('f')}, Then(Typed("VERY END"), {keys::Enter, keys::Esc})));
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_GE(run.session->document.DataSize, 2 * static_cast<int>(MiB));

  EXPECT_EQ(RowText(run.ScreenBeforeKey(0), 1), lines[0].substr(0, 80));
  EXPECT_EQ(run.states[1].TopLine, LineCount - 23);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(1), 1), lines[LineCount - 24].substr(0, 80));
  EXPECT_EQ(RowText(run.ScreenBeforeKey(1), 24), "the very end");
  EXPECT_EQ(run.LastState().FoundLine, LineCount);
  EXPECT_EQ(run.LastState().FoundCol, 5);
  EXPECT_EQ(RowText(run.LastScreen(), 13), "the very end");
}

// 40,000 lines of a real text, in the extended form: every move lands on its line, from the end as
// from the start, and a search from near the end finds the match there. The licence's line 208,
// "5. Conveying Modified Source Versions.", is the document's line 39,974 in its last copy.
TEST(LargeDocument, FortyThousandLinesEveryMoveExact) {
  constexpr int LineCount = 40000;
  const DocLines lines = RepeatedLicence(LineCount);
  const auto shown = [&](int line) { return lines[static_cast<std::size_t>(line) - 1].substr(0, 80); };
  const std::string path = TestScratchDir().Path() + "/printed-40000.txt";
  std::vector<KeyWord> script = {keys::End};
  for (int i = 0; i < 1000; ++i) script.push_back(keys::PgUp);
  script = Then(Then(Then(script, {keys::End, keys::PgUp, Char('f')}), Typed("conveying modified")), {keys::Enter});
  script = Then(Then(Then(script, {Char('a'), keys::Home, Char('f')}), Typed("conveying modified")), {keys::Enter});
  script = Then(Then(Then(script, {Char('p')}), Typed(path)), {keys::Enter, keys::Esc});
  const ViewerRun run = RunScript(DocumentFile{.lines = lines, .extension = ExtensionOf(LineCount)},
                                  std::vector<ScriptedInput>(script.begin(), script.end()));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.session->document.LineCount, LineCount);

  struct Step {
    std::size_t beforeKey;
    int topLine;
  };
  // The keys as asked for: End; 1,000 PgUp; End, PgUp, F, 18 characters, Enter; A; Home; F ...
  const std::size_t endKey = 1, thousandPgUp = 1001, beforeFind = 1003, afterMatch = 1023, afterAgain = 1024,
                    afterHome = 1025, afterSecondMatch = 1045;
  for (const Step& step : {Step{0, 1}, Step{endKey, LineCount - 23}, Step{thousandPgUp, LineCount - 23 - 24000},
                           Step{beforeFind, LineCount - 23 - 24}, Step{afterMatch, 39974 - 12},
                           Step{afterAgain, 39974 - 12}, Step{afterHome, 1}}) {
    EXPECT_EQ(run.states[step.beforeKey].TopLine, step.topLine) << "before key " << step.beforeKey;
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(RowText(run.ScreenBeforeKey(step.beforeKey), row), shown(step.topLine + row - 1))
          << "before key " << step.beforeKey << ", row " << row;
    }
  }
  EXPECT_EQ(run.states[afterMatch].FoundLine, 39974);
  EXPECT_EQ(run.states[afterMatch].FoundCol, 6);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(afterMatch), 13), "  5. Conveying Modified Source Versions.");
  EXPECT_EQ(run.states[afterAgain].FoundCol, NoMatch);  // no copy of line 208 after the last
  EXPECT_EQ(run.states[afterSecondMatch].FoundLine, 208);
  EXPECT_EQ(run.states[afterSecondMatch].TopLine, 208 - 12);
  std::string printed;
  for (const std::string& line : lines) printed += line + "\r\n";
  EXPECT_TRUE(ReadWholeFile(path) == printed + "\x0C");

  // At the end, a window of 40 rows keeps the last line on its bottom row.
  const ViewerRun resized = RunScript(DocumentFile{.lines = lines, .extension = ExtensionOf(LineCount)},
                                      {keys::End, ResizeTo(40, 80), keys::Esc});
  EXPECT_EQ(resized.LastState().TopLine, LineCount - 38);
  EXPECT_EQ(RowText(resized.LastScreen(), 39), shown(LineCount));
  EXPECT_EQ(RowText(resized.LastScreen(), 1), shown(LineCount - 38));
}

}  // namespace
}  // namespace selfdoc::testing
