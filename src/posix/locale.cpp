/*
 * Decides by text search alone: the ruling variable's value is picked first, then lower-cased and
 * searched.
 */
#include "posix/locale.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace selfdoc {

std::string_view CharacterLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* name : {lcAll, lcCtype, lang}) {
    // The first non-empty name wins even against a later UTF-8 one: LC_ALL=C with LANG=en_US.UTF-8
    // gives "C".
    if (name && *name) return name;
  }
  return "";
}

bool LocaleNameIsUtf8(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool LocaleIsUtf8() {
  return LocaleNameIsUtf8(CharacterLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
}

}  // namespace selfdoc
