// Whether the terminal gets glyphs: the codeset the C library set up, or else a UTF-8 locale named
// in the environment, installed or not.
#include "posix/locale.hpp"

#include <gtest/gtest.h>

namespace selfdoc {
namespace {

TEST(Locale, TheFirstNameSetAndNotEmptyRules) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    std::string_view name;
  };
  for (const Case& c : {Case{"C", "en_US.UTF-8", "de_DE.UTF-8", "C"},
                        Case{nullptr, "en_US.UTF-8", "C", "en_US.UTF-8"},
                        Case{"", "", "de_DE.utf8", "de_DE.utf8"},
                        Case{nullptr, nullptr, nullptr, ""}}) {
    EXPECT_EQ(CharacterLocaleName(c.lcAll, c.lcCtype, c.lang), c.name);
  }
}

TEST(Locale, UtfEightInTheNameOrTheCodesetGivesGlyphs) {
  struct Case {
    const char* codeset;  // null: the C library could not set the locale up
    std::string_view name;
    bool utf8;
  };
  for (const Case& c : {Case{nullptr, "en_US.UTF-8", true}, Case{nullptr, "sv_SE.Utf8", true},
                        Case{nullptr, "C.utf-8@euro", true}, Case{"ANSI_X3.4-1968", "en_US.UTF-8", true},
                        Case{"UTF-8", "C.UTF-8", true}, Case{"UTF-8", "", true},
                        Case{nullptr, "en_US", false}, Case{"ISO-8859-1", "de_DE@euro", false},
                        Case{nullptr, "en_US.UTF_8", false}, Case{nullptr, "", false}}) {
    EXPECT_EQ(TerminalTakesUtf8(c.codeset, c.name), c.utf8) << (c.codeset ? c.codeset : "(none)") << " " << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
