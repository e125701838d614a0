/*
 * Decides from environment values how the terminal is drawn on; an unset and an empty variable
 * count the same.
 */
#include "terminal/terminal_caps.hpp"

#include <string_view>

namespace selfdoc {
namespace {

bool TerminalHasNoColours(std::string_view name) {
  return name.starts_with("vt") || name.ends_with("-mono") || name.ends_with("-m");
}

bool Set(const char* value) { return value && *value; }

}  // namespace

// The colour flags are decided independently, so both can be true at once; SgrForAttr tests
// monochrome before truecolor.
TerminalCaps DecideTerminalCaps(const char* term, const char* noColor, const char* colorTerm, bool utf8Locale) {
  const std::string_view colours = colorTerm ? colorTerm : "";
  return TerminalCaps{.utf8 = utf8Locale,
                      .truecolor = colours == "truecolor" || colours == "24bit",
                      .monochrome = Set(noColor) || TerminalHasNoColours(term ? term : "")};
}

bool TerminalIsDumb(const char* term) { return !Set(term) || std::string_view(term) == "dumb"; }

}  // namespace selfdoc
