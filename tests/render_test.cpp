// Drawing rules and the small services they stand on, as tables.
#include <gtest/gtest.h>

#include "headless_ports.hpp"
#include "base/attributes.hpp"
#include "base/strings.hpp"
#include "viewer/render.hpp"
#include "viewer/session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc {
namespace {

// The low three bits trade places with bits 4 to 6, while bits 3 and 7 stay put. 0x1E has
// background 1 and foreground 6 with intensity, so it becomes background 6 and foreground 1 with
// intensity: 0x69.
TEST(Attributes, ReverseAttrSwapsColoursAndKeepsIntensityAndBlink) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0x0A, 0x28}, {0x1E, 0x69}, {0x07, 0x70}, {0x70, 0x07},
                                               {0x8F, 0xF8}, {0x4F, 0x7C}};
  // The cast to int makes a failure print a number, since a uint8_t would be streamed as a
  // character.
  for (const auto& [attr, reversed] : cases) EXPECT_EQ(ReverseAttr(attr), reversed) << std::hex << int(attr);
}

TEST(Attributes, MapAttrOnMonochromeAndColourScreens) {
  // Foreground 0 on a coloured background, as in 0x10 and 0x20, turns into reverse video 0x70 and
  // so stays readable. 0x9E keeps its blink bit but loses its background, giving 0x8F.
  const std::pair<uint8_t, uint8_t> mono[] = {{0x0A, 0x07}, {0x20, 0x70}, {0x9E, 0x8F}, {0x17, 0x07},
                                              {0x10, 0x70}, {0x00, 0x00}, {0x11, 0x01}, {0x0E, 0x0F},
                                              {0x0D, 0x07}, {0xF0, 0xF0}, {0x01, 0x01}};
  for (const auto& [attr, mapped] : mono) {
    EXPECT_EQ(MapAttr(attr, true), mapped) << std::hex << int(attr);
    EXPECT_EQ(MapAttr(mapped, true), mapped) << "mapping twice changes nothing: " << std::hex << int(attr);
  }
  // The counter is an int because a uint8_t would wrap to 0 before reaching 256 and the loop would
  // not end.
  for (int attr = 0; attr < 256; ++attr) EXPECT_EQ(MapAttr(static_cast<uint8_t>(attr), false), attr);
}

TEST(Strings, PadRightCenterTextZCopyRange) {
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("abcdef", 5), "abcdef");
  EXPECT_EQ(PadRight("", 0), "");
  // An odd blank goes to the right: 7 - 2 leaves five, two before the text and three after. Text
  // wider than the field comes back whole, not cut.
  EXPECT_EQ(CenterText("ab", 7), "  ab   ");
  EXPECT_EQ(CenterText("ab", 6), "  ab  ");
  EXPECT_EQ(CenterText("abc", 3), "abc");
  EXPECT_EQ(CenterText("abcd", 3), "abcd");

  const auto* text = reinterpret_cast<const uint8_t*>("hello");
  struct Case {
    int start, count;
    const char* result;
  };
  // The start is an offset from 0 and the count an upper limit. Offset 5 is the terminator itself;
  // 6 and 60000 lie beyond the array's six bytes and must still give an empty string.
  for (const Case& c : {Case{0, 80, "hello"}, Case{1, 3, "ell"}, Case{4, 80, "o"}, Case{5, 80, ""},
                        Case{6, 80, ""}, Case{60000, 80, ""}, Case{0, 0, ""}}) {
    EXPECT_EQ(ZCopyRange(text, c.start, c.count), c.result) << c.start << "," << c.count;
  }
  EXPECT_EQ(ZToString(std::string(300, 'x')).size(), 255u);
}

// DrawLine on a screen of 10 columns, the match in line 1.
class DrawLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Being static, the bytes outlive SetUp, so a document that refers to them stays valid in the
    // test body. sizeof also counts the literal's own terminator, which is the zero byte that ends
    // "second".
    static const uint8_t data[] = "0123456789ABCDEFGHIJ\0second";
    session.document = testing::DocumentOf(std::span(data, sizeof data), 2);
    session.view.BodyAttr = 0x1E;
    session.view.MatchAttr = 0x69;
    session.view.FirstCol = 1;
  }

  // 'm' where the row is in MatchAttr.
  std::string Marks(int line, int foundCol, int firstCol, std::size_t length, int foundLine = 1) {
    session.search.FoundLine = foundLine;
    session.search.FoundCol = foundCol;
    session.view.FirstCol = firstCol;
    session.search.SearchText.assign(length, 'X');
    session.search.FoundWidth = static_cast<int>(length);
    DrawLine(session, line, 1);
    return testing::Marks(session.screen, 1, 0x69);
  }

  // This must stay declared before the reference below, which binds to its session: members are
  // initialised in the order of declaration.
  HeadlessSession headless{5, 10};
  Session& session = headless.session;
};

TEST_F(DrawLineTest, HighlightRule) {
  struct Case {
    const char* name;
    int foundCol;
    int firstCol;
    std::size_t length;
    const char* marks;
  };
  const Case cases[] = {
      {"from its column", 3, 1, 2, "..mm......"},
      {"begins at FirstCol: column 1", 5, 5, 2, "mm........"},
      {"begins one left of FirstCol: none", 4, 5, 2, ".........."},
      {"begins left of FirstCol, its end in view: none", 1, 4, 4, ".........."},
      {"begins in the last column, five long: last column only", 10, 1, 5, ".........m"},
      {"runs past the last column from FirstCol 3: up to it", 11, 3, 3, "........mm"},
      {"begins right of the last column: none", 11, 1, 2, ".........."},
      {"begins right of the last column from FirstCol 3: none", 13, 3, 2, ".........."},
      {"FoundCol 0: none", 0, 1, 2, ".........."},
      {"no match: none", NoMatch, 1, 2, ".........."},
      {"no width: none", 3, 1, 0, ".........."},
  };
  for (const Case& c : cases) EXPECT_EQ(Marks(1, c.foundCol, c.firstCol, c.length), c.marks) << c.name;
  EXPECT_EQ(Marks(2, 3, 1, 2), "..........") << "another line";
  EXPECT_EQ(Marks(1, 3, 1, 2, 2), "..........") << "FoundLine elsewhere";
}

TEST_F(DrawLineTest, RowIsTheLineFromFirstColPaddedToTheFullWidth) {
  // Every call draws into the same row 2, so the blank results also show that padding overwrites
  // what the previous call left there.
  const auto row = [&](int line, int firstCol) {
    session.view.FirstCol = firstCol;
    session.search.FoundCol = NoMatch;
    DrawLine(session, line, 2);
    return session.screen.RowText(2);
  };
  EXPECT_EQ(row(1, 1), "0123456789");
  EXPECT_EQ(row(1, 11), "ABCDEFGHIJ");   // exactly FirstCol - 1 + ScreenCols characters: no blank
  EXPECT_EQ(row(1, 21), "          ");   // FirstCol - 1 characters or fewer: blank
  EXPECT_EQ(row(2, 1), "second    ");
  EXPECT_EQ(row(3, 1), "          ");    // beyond LineCount
  // The row last held a line beyond the document's end, so this checks that blank cells get
  // BodyAttr too.
  for (int col = 1; col <= 10; ++col) EXPECT_EQ(session.screen.At(2, col).attr, 0x1E);
}

}  // namespace
}  // namespace selfdoc
