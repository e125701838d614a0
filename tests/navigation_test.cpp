// Moving the view: the eight commands, their bounds and clamps, and what they draw.
#include <gtest/gtest.h>

#include "terminal/key_decoder.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

// The keys are pressed in order from a fresh viewer, and topLine is the document line expected in
// row 1 once they are done. One of the rows is the status row, so 25 rows show 24 lines.
struct MoveCase {
  const char* name;
  int lines;
  int rows;
  std::vector<KeyWord> keys;
  int topLine;
};

TEST(Navigation, TopLineBoundsAndClamps) {
  using namespace keys;
  // Parentheses ask for 52 copies of the key. 1 + 52 * 24 = 1249, and one more page would give
  // 1273, so the next PgDn has to meet the clamp at 1253.
  const std::vector<KeyWord> to1249(52, PgDn);  // 1 + 52 pages of 24 lines
  const MoveCase cases[] = {
      {"End on 1,276 lines", 1276, 25, {End}, 1253},
      {"PgDn from 1", 1276, 25, {PgDn}, 25},
      {"PgDn twice", 1276, 25, {PgDn, PgDn}, 49},
      {"52 PgDn reach 1,249", 1276, 25, to1249, 1249},
      {"PgDn from 1,249 clamps to 1,253", 1276, 25, Then(to1249, {PgDn}), 1253},
      {"PgUp from 25", 1276, 25, {PgDn, PgUp}, 1},
      {"PgUp from 20 raises -4 to 1", 1276, 25, Then(std::vector<KeyWord>(19, Down), {PgUp}), 1},
      {"Down at the end does nothing", 1276, 25, {End, Down}, 1253},
      {"PgDn at the end does nothing", 1276, 25, {End, PgDn}, 1253},
      {"Up at the top does nothing", 1276, 25, {Up}, 1},
      {"Home after End", 1276, 25, {End, Home}, 1},
      {"24 lines: Down does nothing", 24, 25, {Down}, 1},
      {"24 lines: PgDn, End, Up, PgUp do nothing", 24, 25, {PgDn, End, Up, PgUp}, 1},
      {"25 lines allow one Down", 25, 25, {Down, Down}, 2},
      {"1,000 lines on 50 rows: End", 1000, 50, {End}, 952},
      {"two rows: Down", 3, 2, {Down, Down}, 3},
      {"two rows: Down and Up", 3, 2, {Down, Down, Up}, 2},
  };
  for (const MoveCase& c : cases) {
    // Esc closes the key list, so the last state and the last screen are those that the keys
    // before it led to.
    const ViewerRun run = RunDocument(DocumentFile{.lines = NumberedLines(c.lines)},
                                      Then(c.keys, {keys::Esc}), {.rows = c.rows});
    EXPECT_EQ(run.LastState().TopLine, c.topLine) << c.name;
    // The page shows the lines from TopLine on, and the status row is never touched.
    const ScreenModel& screen = run.LastScreen();
    // Rows 1 to rows - 1 belong to the document, and the last row is the status row, compared on
    // its own below.
    for (int row = 1; row < c.rows; ++row) {
      // Row 1 shows topLine, so with topLine 1253 row 24 shows 1253 + 24 - 1 = 1276, the last
      // line.
      const int line = c.topLine + row - 1;
      EXPECT_EQ(RowText(screen, row), line <= c.lines ? "Line " + std::to_string(line) : "") << c.name;
    }
    // The comparison is with the screen before the first key, so a status row that followed the
    // position would fail here.
    EXPECT_EQ(screen.RowText(c.rows), run.ScreenBeforeKey(0).RowText(c.rows)) << c.name;
  }
}

TEST(Navigation, MovesThatCannotMoveDrawNothingAndDoNotBeep) {
  using namespace keys;
  for (KeyWord key : {Up, PgUp, Home, Left}) {
    const ViewerRun run = RunDocument(DocumentFile{.lines = NumberedLines(40)}, {key, Esc});
    EXPECT_TRUE(run.backend->tones.empty());
    // Key 0 is the move and key 1 the Esc, so these are the screens after and before the move.
    EXPECT_EQ(run.ScreenBeforeKey(1).cells, run.ScreenBeforeKey(0).cells);
  }
}

TEST(Navigation, ColumnRightStopsAtTheFixedBound) {
  struct Case {
    int cols;
    int bound;
  };
  for (const Case& c : {Case{80, 175}, Case{40, 215}, Case{132, 123}, Case{254, 1}, Case{255, 1}}) {
    const std::vector<KeyWord> rights(300, keys::Right);
    const ViewerRun run = RunDocument(DocumentFile{.lines = {DigitLine(300)}}, Then(rights, {keys::Esc}),
                                      {.cols = c.cols});
    EXPECT_EQ(run.LastState().FirstCol, c.bound) << c.cols << " columns";
    // Column 1 shows line character FirstCol.
    EXPECT_EQ(run.LastScreen().At(1, 1).Text(), std::string(1, static_cast<char>('0' + c.bound % 10))) << c.cols << " columns";
    EXPECT_TRUE(run.backend->tones.empty());
  }
}

TEST(Navigation, SidewaysMovesAndHomeResetTheColumn) {
  using namespace keys;
  const DocumentFile document{.lines = NumberedLines(60)};
  // End keeps FirstCol; Home resets it; Left at 1 does nothing.
  const ViewerRun run = RunDocument(document, {Right, Right, End, Home, Left, Esc});
  // states[i] is the state in which key i was about to be handled, so states[2] follows the two
  // Rights: 1 + 2 = 3.
  EXPECT_EQ(run.states[2].FirstCol, 3);
  EXPECT_EQ(run.states[3].FirstCol, 3);
  // With 24 document rows the last page of 60 lines starts at 60 - 24 + 1 = 37.
  EXPECT_EQ(run.states[3].TopLine, 37);
  EXPECT_EQ(run.states[4].FirstCol, 1);
  EXPECT_EQ(run.states[4].TopLine, 1);
  EXPECT_EQ(run.states[5].FirstCol, 1);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(2), 1), "ne 1");

  // Home with TopLine 1 and FirstCol 7 redraws from column 1.
  const ViewerRun sideways = RunDocument(document, Then(std::vector<KeyWord>(6, Right), {Home, Esc}));
  EXPECT_EQ(RowText(sideways.ScreenBeforeKey(6), 1), "");
  EXPECT_EQ(RowText(sideways.LastScreen(), 1), "Line 1");
}

TEST(Navigation, OneLineMovesScrollTheWindowAndDrawOneRow) {
  const ViewerRun run = RunDocument(DocumentFile{.lines = NumberedLines(60)}, {keys::Down, keys::Up, keys::Esc});
  // One window scroll per move, of the document rows only.
  ASSERT_EQ(run.backend->scrolls.size(), 2u);
  // The text goes up when the view goes down. Indexing is sound because the ASSERT above has fixed
  // the size at two.
  EXPECT_EQ(run.backend->scrolls[0].up, true);
  EXPECT_EQ(run.backend->scrolls[1].up, false);
  for (const ScrollEvent& scroll : run.backend->scrolls) {
    EXPECT_EQ(scroll.x1, 1);
    EXPECT_EQ(scroll.y1, 1);
    // The screen is 80 by 25 here, so a window that ends at row 24 leaves the status row in place.
    EXPECT_EQ(scroll.x2, 80);
    EXPECT_EQ(scroll.y2, 24);
  }
  EXPECT_EQ(RowText(run.ScreenBeforeKey(1), 24), "Line 25");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(1), 1), "Line 2");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(2), 1), "Line 1");
  EXPECT_EQ(RowText(run.ScreenBeforeKey(2), 24), "Line 24");
}

TEST(Navigation, KeypadAndTerminalKeySequencesReachTheCommands) {
  // The bytes the common terminals send for the keys, decoded as the terminal backend does.
  const std::string sequences[] = {"\x1B[B", "\x1BOB", "\x1B[6~", "\x1B[F", "\x1BOF", "\x1B[4~", "\x1B[8~",
                                   "\x1BOr"};
  // Matched by index with the sequences: Down gives 2, PgDn 1 + 24 = 25, the four forms of End 60
  // - 24 + 1 = 37, and the keypad's Down 2 again.
  const int expected[] = {2, 2, 25, 37, 37, 37, 37, 2};
  for (std::size_t i = 0; i < std::size(sequences); ++i) {
    std::vector<uint8_t> bytes(sequences[i].begin(), sequences[i].end());
    const KeyDecode decoded = DecodeKey(bytes, false);
    // The word is pressed as a key in the next step, so the test stops here if the bytes did not
    // decode to one.
    ASSERT_EQ(decoded.kind, KeyDecode::Kind::Key) << i;
    const ViewerRun run = RunDocument(DocumentFile{.lines = NumberedLines(60)}, {decoded.word, keys::Esc});
    EXPECT_EQ(run.LastState().TopLine, expected[i]) << i;
  }
}

}  // namespace
}  // namespace selfdoc::testing
