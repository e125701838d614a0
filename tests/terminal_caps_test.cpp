// What the environment decides about the terminal: colours or monochrome, the VGA palette, glyphs.
#include <gtest/gtest.h>

#include "terminal/terminal_caps.hpp"

namespace selfdoc {
namespace {

// Checks each environment in the table against the two flags expected of it, while the utf8 flag
// must equal the locale input in every row.
TEST(DecideTerminalCaps, NoColorTermAndColorTerm) {
  struct Case {
    const char *term, *noColor, *colorTerm;
    bool utf8Locale;
    bool monochrome, truecolor;
  };
  // nullptr stands for an unset variable. The row with "truecolor" and no UTF-8 locale shows that
  // the two are decided apart, and the last row that an unset TERM alone does not mean monochrome.
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, true, false, false},
      {"xterm-256color", "1", nullptr, true, true, false},
      {"xterm-256color", "", nullptr, true, false, false},  // NO_COLOR set but empty does not count
      {"vt100", nullptr, nullptr, true, true, false},
      {"vt220", nullptr, nullptr, true, true, false},
      {"xterm-mono", nullptr, nullptr, true, true, false},
      {"linux-m", nullptr, nullptr, true, true, false},
      {"xterm-256color", nullptr, "truecolor", true, false, true},
      {"xterm-256color", nullptr, "24bit", true, false, true},
      {"xterm-256color", nullptr, "yes", true, false, false},
      {"xterm-256color", nullptr, "truecolor", false, false, true},
      {nullptr, nullptr, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = DecideTerminalCaps(c.term, c.noColor, c.colorTerm, c.utf8Locale);
    // Names the failing row; a null pointer must not be appended to a std::string, hence
    // "(unset)".
    const std::string name = std::string("TERM=") + (c.term ? c.term : "(unset)") + " NO_COLOR=" +
                             (c.noColor ? c.noColor : "(unset)") + " COLORTERM=" + (c.colorTerm ? c.colorTerm : "(unset)");
    EXPECT_EQ(caps.monochrome, c.monochrome) << name;
    EXPECT_EQ(caps.truecolor, c.truecolor) << name;
    EXPECT_EQ(caps.utf8, c.utf8Locale) << name;
  }
}

TEST(TerminalIsDumb, UnsetEmptyOrDumb) {
  // The cast gives the list one element type, which a bare nullptr beside string literals would
  // not.
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) EXPECT_TRUE(TerminalIsDumb(term));
  // "dumb-ish" shows that a name merely beginning with "dumb" does not count.
  for (const char* term : {"xterm", "vt100", "dumb-ish"}) EXPECT_FALSE(TerminalIsDumb(term)) << term;
}

}  // namespace
}  // namespace selfdoc
