// Whether the terminal takes UTF-8, from the locale's name. The name decides alone, whatever the C
// library makes of it: its locale files may be missing (a chroot, a container, a static program on
// a system of another C library), and musl takes every name but C and POSIX for UTF-8, and no
// name at all for C.UTF-8.
#pragma once

#include <string_view>

namespace selfdoc {

// The locale name that rules character types: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty (null pointers stand for unset variables); "" when none is.
std::string_view CharacterLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

// True when a locale name says UTF-8: "UTF-8" or "utf8" in any case, as in "en_US.UTF-8".
bool LocaleNameIsUtf8(std::string_view name);

// The decision for the environment's locale.
bool LocaleIsUtf8();

}  // namespace selfdoc
