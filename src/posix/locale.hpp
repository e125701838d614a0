// Whether the terminal takes UTF-8, from the locale. The decision is kept apart from the calls
// that read the locale, so that it can be tried on any set of names.
#pragma once

#include <string_view>

namespace selfdoc {

// The locale name that rules character types: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty (null pointers stand for unset variables); "" when none is.
std::string_view CharacterLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

// True when a locale name says UTF-8: "UTF-8" or "utf8" in any case, as in "en_US.UTF-8".
bool LocaleNameIsUtf8(std::string_view name);

// True for the codeset names the C library gives UTF-8 under.
bool CodesetIsUtf8(const char* codeset);

// The decision: the codeset of the locale the C library set up (null when it could not), and
// the locale name of the environment, which still counts where its locale files are missing (a
// chroot, a container, a static program on a system of another C library).
bool TerminalTakesUtf8(const char* codeset, std::string_view localeName);

// Sets up the character-type locale from the environment and applies the decision to it.
bool LocaleIsUtf8();

}  // namespace selfdoc
