// What the terminal is sent: only the difference, scrolls as scrolls, and never a raw control byte.
#include <gtest/gtest.h>

#include "text/cp437.hpp"
#include "terminal/screen.hpp"
#include "terminal/renderer.hpp"

namespace selfdoc {
namespace {

class TerminalRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.Reset(25, 80, false); }

  void FillRow(int row, const std::string& text, uint8_t attr) {
    screen.PutText(std::string(80, ' '), row, 1, attr);
    screen.PutText(text, row, 1, attr);
  }

  ScreenModel screen;
  TerminalRenderer renderer{TerminalCaps{.utf8 = true, .truecolor = false}};
};

// The bytes of the frame with every escape sequence removed: what shows as text.
std::string TextOf(const std::string& frame) {
  std::string text;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] != '\x1B') {
      text += frame[i];
      continue;
    }
    if (i + 1 < frame.size() && frame[i + 1] == '[') {
      i += 2;
      while (i < frame.size() && !(frame[i] >= 0x40 && frame[i] <= 0x7E)) ++i;
    } else {
      ++i;  // ESC 7, ESC 8, ESC M
    }
  }
  return text;
}

TEST_F(TerminalRendererTest, FirstFrameErasesThenPaintsAndAnUnchangedOneSendsNothing) {
  const std::string line(80, 'a');
  for (int row = 1; row <= 24; ++row) FillRow(row, line, 0x1E);
  FillRow(25, "status", 0x70);
  screen.cursorVisible = false;
  const std::string first = renderer.Render(screen);
  EXPECT_EQ(first.rfind("\x1B[?25l\x1B[0m\x1B[H\x1B[2J", 0), 0u);
  EXPECT_NE(first.find("\x1B[0;93;44m"), std::string::npos);  // yellow on blue
  EXPECT_NE(first.find("\x1B[0;30;47m"), std::string::npos);  // black on light grey
  screen.scrolls.clear();
  EXPECT_EQ(renderer.Render(screen), "");
}

// The line that scrolls in is the same as the one it follows: the row the scroll vacated must be
// painted even so.
TEST_F(TerminalRendererTest, OneLineMoveIsAScrollAndOneRow) {
  const std::string line(80, 'x');
  for (int row = 1; row <= 25; ++row) FillRow(row, line, 0x1E);
  screen.cursorVisible = false;
  renderer.Render(screen);
  screen.scrolls.clear();

  screen.ScrollUp(1, 1, 80, 24, 1);
  FillRow(24, line, 0x1E);
  const std::string frame = renderer.Render(screen);
  EXPECT_LE(frame.size(), 130u);
  EXPECT_NE(frame.find("\x1B[1;24r"), std::string::npos);
  EXPECT_EQ(TextOf(frame), "\n" + line);

  screen.scrolls.clear();
  screen.ScrollDown(1, 1, 80, 24, 1);
  FillRow(1, line, 0x1E);
  const std::string back = renderer.Render(screen);
  EXPECT_LE(back.size(), 130u);
  EXPECT_NE(back.find("\x1B[1;1H\x1BM"), std::string::npos);
  EXPECT_EQ(TextOf(back), line);
}

TEST_F(TerminalRendererTest, OneRowWindowIsRepaintedNotScrolled) {
  screen.Reset(2, 80, false);
  FillRow(1, "first", 0x1E);
  renderer.Render(screen);
  screen.scrolls.clear();
  screen.ScrollUp(1, 1, 80, 1, 1);
  FillRow(1, "second", 0x1E);
  const std::string frame = renderer.Render(screen);
  EXPECT_EQ(frame.find("\x1B[1;1r"), std::string::npos);
  EXPECT_NE(TextOf(frame).find("second"), std::string::npos);
}

TEST_F(TerminalRendererTest, EveryByteValueReachesTheTerminalAsAGlyph) {
  for (int value = 0; value < 256; ++value) {
    const int row = 1 + value / 80, col = 1 + value % 80;
    const char byte = static_cast<char>(value);
    screen.PutText(std::string_view(&byte, 1), row, col, 0x1E);
  }
  for (bool utf8 : {true, false}) {
    TerminalRenderer fresh{TerminalCaps{.utf8 = utf8, .truecolor = false}};
    const std::string text = TextOf(fresh.Render(screen));
    for (char c : text) {
      const auto b = static_cast<uint8_t>(c);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "raw control byte " << int(b) << (utf8 ? " (UTF-8)" : " (ASCII)");
      if (!utf8) {
        EXPECT_LT(b, 0x80) << "non-ASCII byte in the ASCII stand-ins";
      }
    }
    if (utf8) {
      EXPECT_NE(text.find(std::string(GlyphUtf8(0x1B))), std::string::npos);
    }
  }
}

TEST(SgrForAttr, ColoursInPcOrderIntensityBlinkAndTheDefault) {
  struct Case {
    uint8_t attr;
    bool monochrome, truecolor;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, false, false, "\x1B[0m"},
      {0x1E, false, false, "\x1B[0;93;44m"},
      {0x70, false, false, "\x1B[0;30;47m"},
      {0x4F, false, false, "\x1B[0;97;41m"},
      {0x16, false, false, "\x1B[0;33;44m"},  // brown is ANSI yellow
      {0x9E, false, false, "\x1B[0;93;44;5m"},
      {0x16, false, true, "\x1B[0;38;2;170;85;0;48;2;0;0;170m"},
      {0x70, true, false, "\x1B[0;7m"},
      {0x0F, true, false, "\x1B[0;1m"},
      {0x01, true, false, "\x1B[0;4m"},
      {0x1E, true, false, "\x1B[0;1m"},  // mapped: light on blue is bright
      {0x8F, true, false, "\x1B[0;1;5m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SgrForAttr(c.attr, c.monochrome, c.truecolor), c.sgr) << std::hex << int(c.attr);
  }
}

}  // namespace
}  // namespace selfdoc
