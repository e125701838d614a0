// How the Markdown layout gets stored characters: UTF-8 text turned into what the document
// stores, so that text is measured as it will be stored. The layout holds its text in UTF-8: a
// page of code page 437 as the UTF-8 of the glyphs it stores.
#pragma once

#include <string>
#include <string_view>

#include "base/input_position.hpp"
#include "base/utf8.hpp"

namespace selfdoc {

// The position right after `passed`, UTF-8 text that begins at `where`.
InputPosition Advanced(InputPosition where, std::string_view passed);

class GlyphConversion {
 public:
  virtual ~GlyphConversion() = default;
  // UTF-8 text that begins at a position of the input, as stored (in UTF-8); what is stored
  // otherwise than as itself (near forms, "?", what is dropped) is counted at that position.
  virtual std::string operator()(std::string_view utf8, InputPosition where) const = 0;
  // Whether UTF-8 text would be stored without "?": each character as itself or as a near
  // form. Nothing is counted.
  virtual bool HasStoredForm(std::string_view utf8) const = 0;
};

}  // namespace selfdoc
