// The test helper that reads a terminal's cells back from tmux: the SGR forms of the Linux
// viewer and of wine's console come back as the PC attributes they were made from.
#include "shown_cells.hpp"

#include <gtest/gtest.h>

namespace selfdoc::testing {
namespace {

TEST(ShownCells, SgrColoursComeBackAsPcAttributes) {
  struct Case {
    std::string sgr;
    uint8_t attr;
  };
  const Case cases[] = {
      {"", 0x07},                        // the terminal's own colours
      {"\x1B[93m\x1B[44m", 0x1E},        // yellow on blue, in 16 colours
      {"\x1B[30m\x1B[47m", 0x70},        // black on light grey
      {"\x1B[94m\x1B[43m", 0x69},        // a match: light blue on brown
      {"\x1B[0;33;1m", 0x0E},            // bold with one of the first 8 colours is bright
      {"\x1B[7m", 0x70},                 // reverse of the terminal's own colours
      {"\x1B[38;5;9m\x1B[48;5;1m", 0x4C},   // 256-colour form of light red on red
      {"\x1B[38;2;255;255;85m\x1B[48;2;0;0;170m", 0x1E},  // 24-bit, by the VGA palette
      {"\x1B[5;31m", 0x84},              // blink
      {"\x1B[93;44m\x1B[0m", 0x07},      // reset
  };
  for (const Case& c : cases) {
    const std::vector<ShownRow> cells = CellsOfCapture({c.sgr + "x"});
    const std::string shown = ::testing::PrintToString(c.sgr);
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells[0].size(), 1u) << shown;
    EXPECT_EQ(cells[0][0].attr, c.attr) << shown;
  }
}

TEST(ShownCells, GlyphsAreCellsAndTheColoursRunOnToTheNextRow) {
  const std::vector<ShownRow> cells = CellsOfCapture({"\x1B[93m\x1B[44m╔═╗ \x1B[4mu", "é"});
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(cells[0].size(), 5u);
  EXPECT_EQ(cells[0][1].glyph, "═");
  EXPECT_FALSE(cells[0][3].underline);
  EXPECT_TRUE(cells[0][4].underline);
  ASSERT_EQ(cells[1].size(), 1u);
  EXPECT_EQ(cells[1][0], (ShownCell{"é", 0x1E, true}));
}

}  // namespace
}  // namespace selfdoc::testing
