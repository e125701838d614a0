// Finding a text regardless of case: F, A and R, the match at mid-screen and its highlight.
#include <gtest/gtest.h>

#include "viewer/session.hpp"
#include "base/fold.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const KeyWord F = Char('f'), A = Char('a'), R = Char('r');
constexpr uint8_t MatchAttr = 0x69;  // of the default BodyAttr 0x1E

std::vector<KeyWord> Find(const std::string& text) { return Then(Then({F}, Typed(text)), {keys::Enter}); }

TEST(FoldUpper, LettersAndTheCodePage437Table) {
  EXPECT_EQ(FoldUpper("azAZ09{}"), "AZAZ09{}");
  // é è ê ë fold to E, ü to Ü, ñ to Ñ, É stays, ÿ to Y.
  EXPECT_EQ(FoldUpper("\x82\x8A\x88\x89\x81\xA4\x90\x98"), "EEEE\x9A\xA5\x90Y");
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string folded = FoldUpper(all);
  for (int b = 0xA6; b < 256; ++b) EXPECT_EQ(static_cast<uint8_t>(folded[b - 1]), b);
}

TEST(Search, AccentedLetterFindsEveryLetterThatFoldsLikeIt) {
  // e, E, é, è, ê, ë all fold to E; É folds to itself.
  const DocumentFile document{.lines = {"e", "E", "\x82", "\x8A", "\x88", "\x89", "\x90", "x"}};
  const ViewerRun run = RunDocument(document, Then(Find("\x82"), {A, A, A, A, A, R, keys::Esc}));
  std::vector<int> found;
  for (std::size_t i = 1; i < run.states.size(); ++i) {
    if (run.states[i].FoundCol != NoMatch && run.states[i].FoundCol != 0) found.push_back(run.states[i].FoundLine);
  }
  EXPECT_EQ(found, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(run.LastState().FoundCol, NoMatch);
  EXPECT_EQ(run.LastState().FoundLine, 8);
  EXPECT_EQ(run.LastState().SearchText, "E");
  EXPECT_TRUE(run.backend->tones.empty());
}

TEST(Search, MatchIsCentredAndHighlighted) {
  std::vector<std::string> lines = NumberedLines(100);
  lines[49] = "the word Needle is here";  // line 50
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines}, Then(Find("needle"), {keys::Esc}));
  const StateSnapshot& state = run.LastState();
  EXPECT_EQ(state.FoundLine, 50);
  EXPECT_EQ(state.FoundCol, 10);
  EXPECT_EQ(state.TopLine, 38);
  const ScreenModel& screen = run.LastScreen();
  EXPECT_EQ(RowText(screen, 13), "the word Needle is here");
  EXPECT_EQ(Marks(screen, 13, MatchAttr), std::string(9, '.') + "mmmmmm" + std::string(65, '.'));
  EXPECT_EQ(screen.At(13, 10).Text(), "N");  // the cells keep their characters
  // The status line is back after the prompt.
  EXPECT_EQ(RowText(screen, 25), RowText(run.ScreenBeforeKey(0), 25));
  // The prompt offers the folded text the next time.
  const ViewerRun again = RunDocument(DocumentFile{.lines = lines}, Then(Find("needle"), {F, keys::Esc, keys::Esc}));
  EXPECT_EQ(RowText(again.ScreenBeforeKey(again.backend->screens.size() - 2), 25), "FIND: NEEDLE");
}

TEST(Search, WhereTheMatchLineLands) {
  struct Case {
    const char* name;
    int matchLine;
    std::vector<KeyWord> before;
    int topLine;
  };
  const Case cases[] = {
      {"line 12 gives TopLine 1", 12, {}, 1},
      {"line 13 is on row 13 from TopLine 1", 13, {}, 1},
      {"line 14 gives TopLine 2", 14, {}, 2},
      {"the last line lands above LastTopLine", 100, {}, 88},
      {"a match in the top line is found", 25, {keys::PgDn}, 13},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = NumberedLines(100);
    lines[c.matchLine - 1] = "match";
    const ViewerRun run = RunDocument(DocumentFile{.lines = lines}, Then(Then(c.before, Find("MATCH")), {keys::Esc}));
    EXPECT_EQ(run.LastState().FoundLine, c.matchLine) << c.name;
    EXPECT_EQ(run.LastState().TopLine, c.topLine) << c.name;
    EXPECT_EQ(RowText(run.LastScreen(), c.matchLine - c.topLine + 1), "match") << c.name;
  }
}

TEST(Search, OnATwoRowScreenTheMatchIsOnTheOnlyDocumentRow) {
  std::vector<std::string> lines = NumberedLines(10);
  lines[6] = "match";
  const ViewerRun run =
      RunDocument(DocumentFile{.lines = lines}, Then(Find("match"), {keys::Esc}), {.rows = 2});
  EXPECT_EQ(run.LastState().FoundLine, 7);
  EXPECT_EQ(run.LastState().TopLine, 7);
  EXPECT_EQ(RowText(run.LastScreen(), 1), "match");
}

TEST(Search, AfterAMatchNearTheEndOnlyTheUpwardMovesWork) {
  std::vector<std::string> lines = NumberedLines(100);
  lines[99] = "last";
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines},
                                    Then(Find("last"), {keys::Down, keys::PgDn, keys::End, keys::Up, keys::Esc}));
  const std::size_t afterFind = run.states.size() - 5;
  EXPECT_EQ(run.states[afterFind].TopLine, 88);
  EXPECT_EQ(RowText(run.ScreenBeforeKey(afterFind), 14), "");  // blank rows under the last line
  EXPECT_EQ(run.states[afterFind + 3].TopLine, 88);             // Down, PgDn and End did nothing
  EXPECT_EQ(run.LastState().TopLine, 87);
}

TEST(Search, TwoOccurrencesInALineAndTheNextLine) {
  const DocumentFile document{.lines = {"ab ab", "xx", "  ab"}};
  const ViewerRun run = RunDocument(document, Then(Find("ab"), {A, A, keys::Esc}));
  const std::size_t n = run.states.size();
  EXPECT_EQ(run.states[n - 3].FoundLine, 1);
  EXPECT_EQ(run.states[n - 3].FoundCol, 1);
  EXPECT_EQ(run.states[n - 2].FoundLine, 3);
  EXPECT_EQ(run.states[n - 2].FoundCol, 3);
  EXPECT_EQ(run.states[n - 1].FoundCol, NoMatch);
}

// Which columns of a row the match marks is DrawLine's rule (render_test.cpp); here a whole run:
// a match right of the screen is found but not marked, and moving right brings it into column 1.
TEST(Search, MatchRightOfTheScreenIsMarkedOnlyOnceItIsInView) {
  std::vector<std::string> lines = NumberedLines(40);
  lines[29] = std::string(100, '.') + "far";  // column 101
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines},
                                    Then(Find("far"), Then(std::vector<KeyWord>(100, keys::Right), {keys::Esc})));
  const std::size_t found = run.states.size() - 101;
  EXPECT_EQ(run.states[found].FoundCol, 101);
  EXPECT_EQ(Marks(run.ScreenBeforeKey(found), 13, MatchAttr).find('m'), std::string::npos);
  EXPECT_EQ(run.LastState().FirstCol, 101);
  EXPECT_EQ(Marks(run.LastScreen(), 13, MatchAttr).substr(0, 4), "mmm.");
}

TEST(Search, HighlightTravelsWithItsRowOnOneLineMoves) {
  std::vector<std::string> lines = NumberedLines(60);
  lines[29] = "target";
  const ViewerRun run = RunDocument(DocumentFile{.lines = lines}, Then(Find("target"), {keys::Down, keys::Up, keys::Esc}));
  const std::size_t n = run.states.size();
  EXPECT_EQ(Marks(run.ScreenBeforeKey(n - 2), 12, MatchAttr).substr(0, 6), "mmmmmm");
  EXPECT_EQ(Marks(run.ScreenBeforeKey(n - 1), 13, MatchAttr).substr(0, 6), "mmmmmm");
  // A line that scrolls into view as the match is drawn highlighted.
  const ViewerRun scrolled = RunDocument(DocumentFile{.lines = lines},
                                         Then(Find("target"), Then(std::vector<KeyWord>(18, keys::Up),
                                                                   Then(std::vector<KeyWord>(6, keys::Down), {keys::Esc}))));
  EXPECT_EQ(scrolled.LastState().TopLine, 7);
  EXPECT_EQ(Marks(scrolled.LastScreen(), 24, MatchAttr).substr(0, 6), "mmmmmm");
}

TEST(Search, FailedEmptyAndCancelledSearchesChangeNothingVisible) {
  const DocumentFile document{.lines = NumberedLines(60)};
  // A failed search: silent, no redraw, and the cursor stands at the last line.
  const ViewerRun failed = RunDocument(document, Then(Find("absent"), {A, keys::Esc}));
  EXPECT_EQ(failed.LastState().FoundCol, NoMatch);
  EXPECT_EQ(failed.LastState().FoundLine, 60);
  EXPECT_EQ(failed.LastScreen().cells, failed.ScreenBeforeKey(0).cells);
  EXPECT_TRUE(failed.backend->tones.empty());

  // A and R with no search text do nothing, not even a redraw.
  const ViewerRun none = RunDocument(document, {A, R, keys::Esc});
  EXPECT_EQ(none.LastState().FoundCol, 0);
  EXPECT_EQ(none.LastState().FoundLine, 0);

  // F then Esc: state and page as they were, the status line back.
  const ViewerRun cancelled = RunDocument(document, Then(Find("Line 3"), {F, Char('x'), keys::Esc, keys::Esc}));
  const std::size_t n = cancelled.states.size();
  EXPECT_EQ(cancelled.states[n - 1].SearchText, "LINE 3");
  EXPECT_EQ(cancelled.states[n - 1].FoundLine, 3);
  EXPECT_EQ(cancelled.LastScreen().cells, cancelled.ScreenBeforeKey(n - 4).cells);

  // Accepting an empty text empties the search and searches nothing.
  const ViewerRun emptied = RunDocument(document, Then(Find("Line 3"), {F, Ctrl('y'), keys::Enter, A, keys::Esc}));
  EXPECT_EQ(emptied.LastState().SearchText, "");
  EXPECT_EQ(emptied.LastState().FoundCol, 0);
  EXPECT_EQ(emptied.LastState().FoundLine, 0);

  // A document of no lines finds nothing.
  const ViewerRun empty = RunDocument(DocumentFile{.lineCount = 0, .data = std::string(1, '\0')},
                                      Then(Find("x"), {keys::Esc}));
  EXPECT_EQ(empty.LastState().FoundCol, NoMatch);
}

TEST(Search, LongLinesAreSearchedInFull) {
  // Matches thousands of characters into lines of 10,000, and the line after the longest a line
  // can be (65,534 characters): each is found where it stands, far right of any screen.
  std::string line(10000, 'x');
  line.replace(4093, 6, "needle");
  line.replace(9000, 4, "pin!");
  std::string next(10000, 'x');
  next.replace(4097, 4, "nail");
  const DocumentFile document{.lines = {"start", line, next, std::string(65534, 'y'), "end"}};
  const ViewerRun run = RunDocument(
      document, Then(Find("needle"), Then(Find("pin!"), Then(Find("nail"), Then(Find("end"), {keys::Esc})))));
  const std::size_t n = run.states.size();
  // Each Find ends with the key read after it; the states before those keys hold the results.
  std::vector<std::pair<int, int>> found;
  for (std::size_t i = 1; i < n; ++i) {
    if (run.states[i].FoundCol != run.states[i - 1].FoundCol && run.states[i].FoundCol != 0) {
      found.push_back({run.states[i].FoundLine, run.states[i].FoundCol});
    }
  }
  EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{2, 4094}, {2, 9001}, {3, 4098}, {5, 1}}));
}

TEST(Search, CtrlBreakAtThePromptCancelsItAndClearsAnEarlierBreak) {
  const ViewerRun run = RunDocument(DocumentFile{.lines = NumberedLines(30)},
                                    {keys::Break, F, Char('x'), keys::Break, keys::Esc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.LastState().SearchText, "");
  EXPECT_EQ(run.backend->directConsole, "Working ...");
}

}  // namespace
}  // namespace selfdoc::testing
