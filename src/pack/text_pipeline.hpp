// The packer's input from file to document lines: Decoder, then Controls (or, for code page 437,
// Cp437Lines), Glyphs and Lines, fed a piece of the file at a time. Markdown goes from Controls
// to MarkdownText, which gathers it whole, lays it out and hands the page's lines to Lines.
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
  GlyphMode glyphs = GlyphMode::NearForms;
  LayoutOptions layout;
  std::optional<int> markdownWidth;  // set: the text is Markdown, laid out at this width
};

// Reads the text of `input` and hands its lines to `out`, reading no further than a document
// can hold. Returns what to tell on standard error once the document is made: the summary of the
// characters stored otherwise, the lines that reach further than the viewer scrolls, a missing
// UTF-8 locale. Throws PackError for an input that cannot be packed (--strict's refusal among
// them), naming where.
std::vector<std::string> ReadText(InputFile& input, const TextOptions& options, LineSink& out);

}  // namespace selfdoc
