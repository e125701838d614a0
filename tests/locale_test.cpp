// Whether the terminal gets glyphs: a UTF-8 locale named in the environment, installed or not.
#include "posix/locale.hpp"

#include <gtest/gtest.h>

namespace selfdoc {
namespace {

// The order is LC_ALL, LC_CTYPE, LANG. An empty value is passed over like an unset one, but "C"
// counts as set and hides the UTF-8 names after it.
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

// Case does not matter and the hyphen may be missing, but an underscore in its place does not
// match. A modifier such as @euro neither helps nor hinders.
TEST(Locale, UtfEightInTheNameGivesGlyphs) {
  struct Case {
    std::string_view name;
    bool utf8;
  };
  for (const Case& c : {Case{"en_US.UTF-8", true}, Case{"sv_SE.Utf8", true}, Case{"C.utf-8@euro", true},
                        Case{"en_US", false}, Case{"de_DE.ISO-8859-1", false}, Case{"de_DE@euro", false},
                        Case{"en_US.UTF_8", false}, Case{"C", false}, Case{"POSIX", false}, Case{"", false}}) {
    EXPECT_EQ(LocaleNameIsUtf8(c.name), c.utf8) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
