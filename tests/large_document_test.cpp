// Documents of megabytes, shown and searched to their last line, and the large blocks that hold
// a document's data where its file cannot be mapped: laid on a huge-page boundary from 1 MiB on.
#include <gtest/gtest.h>

#include <cstdint>

#include "posix/large_block.hpp"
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

}  // namespace
}  // namespace selfdoc::testing
