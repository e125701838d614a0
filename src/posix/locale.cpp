#include "posix/locale.hpp"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace selfdoc {

std::string_view CharacterLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* name : {lcAll, lcCtype, lang}) {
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

bool CodesetIsUtf8(const char* codeset) {
  return codeset && (std::string_view(codeset) == "UTF-8" || std::string_view(codeset) == "utf8");
}

bool TerminalTakesUtf8(const char* codeset, std::string_view localeName) {
  return CodesetIsUtf8(codeset) || LocaleNameIsUtf8(localeName);
}

// A name that says UTF-8 decides alone, so that the C library's locale files are read only
// for another one.
bool LocaleIsUtf8() {
  const std::string_view name =
      CharacterLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (LocaleNameIsUtf8(name)) return true;
  const bool localeSet = std::setlocale(LC_CTYPE, "") != nullptr;
  return TerminalTakesUtf8(localeSet ? nl_langinfo(CODESET) : nullptr, name);
}

}  // namespace selfdoc
