// Link addresses shown as numbered notes: the text keeps "[N]" and the list at the end of the
// page gives each address once, in the order first met.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_text.hpp"

namespace selfdoc {

class LinkList {
 public:
  explicit LinkList(const GlyphConversion& toGlyphs) : toGlyphs_(toGlyphs) {}

  // The number of `url`: the one it already has, or the next one.
  int Number(std::string_view url, InputPosition where);

  // The notes, one per address: "[N] address", the numbers right-aligned; an address too long
  // for the rest of its line on a line of its own after its number, whole (past the width where
  // it must).
  PageLines LayOut(int width) const;

  bool Empty() const { return addresses_.empty(); }

 private:
  const GlyphConversion& toGlyphs_;
  std::vector<std::string> addresses_;  // stored characters, numbered from 1
  std::map<std::string, int, std::less<>> numbers_;
};

// The note mark that stands in the text: "[N]".
std::string NoteMark(int number);

}  // namespace selfdoc
