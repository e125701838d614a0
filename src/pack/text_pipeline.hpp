// The packer's input from file to document lines: the chain of stages of pack/stages.hpp, built
// once from one TextOptions for text and Markdown alike, fed a piece of the file at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/files.hpp"
#include "pack/glyphs.hpp"
#include "pack/lines.hpp"
#include "pack/stages.hpp"

namespace selfdoc {

struct TextOptions {
  std::string encoding;  // empty: UTF-8, or UTF-16 or UTF-32 by a byte order mark
  Charset charset = Charset::Auto;         // what the document stores
  GlyphMode glyphs = GlyphMode::NearForms;  // in code page 437, for a character without a glyph
  int tabWidth = DefaultTabWidth;  // tabs go to the next multiple of this column; 0 keeps them
  // Lines are broken at blanks to this width (--wrap); a Markdown page is laid out this wide
  // (DefaultWrapWidth where it is not given), its code and tables kept whole.
  std::optional<int> wrapWidth;
  bool markdown = false;  // the text is Markdown, laid out as a page
};

// Reads the text of `input` and hands its lines to `out`, reading no further than a document
// can hold. Returns what to tell on standard error once the document is made: the summary of the
// characters stored otherwise or dropped, the lines that reach further than the viewer scrolls,
// a missing UTF-8 locale. Throws PackError for an input that cannot be packed (--strict's refusal
// among them), naming where.
std::vector<std::string> ReadText(InputFile& input, const TextOptions& options, DocumentSink& out);

}  // namespace selfdoc
