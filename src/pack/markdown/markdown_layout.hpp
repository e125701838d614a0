// Markdown in, a laid-out page out: the text is parsed as GitHub parses it (CommonMark with
// tables, strikethrough, autolinks and task lists), and each element laid out in stored
// characters within the page's width. The text of every node is converted to stored characters
// before it is measured, so a character stored as several ("…" as "...") counts as those.
//
// Only code blocks, and tables that cannot be fitted, keep lines wider than the page. Link and
// image addresses are numbered notes ("[N]"), listed once each at the end of the page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_text.hpp"

namespace selfdoc {

struct MarkdownOptions {
  int width = 80;     // characters a line of text may hold
  int tabWidth = 8;   // tab stops in code blocks; 0 keeps a tab as its character
};

// Takes the page's lines in order, each with where in the input the text it shows begins: a line
// of code at its own line, any other line at the block it belongs to (a paragraph, a heading, a
// table, an item); the link notes at the end come with the text's last line.
using PageSink = std::function<void(std::string_view line, InputPosition at)>;

// The text with a YAML front matter block at its top ("---" up to a line "---" or "...")
// emptied, its line ends kept so that lines are still counted from the top of the file.
std::string WithoutFrontMatter(std::string_view markdown);

// Lays out the page of `markdown` (UTF-8, taken whole) into `out`, a block at a time; a YAML
// front matter block at its top is skipped.
void LayOutMarkdown(std::string_view markdown, const MarkdownOptions& options, const GlyphConversion& toGlyphs,
                    const PageSink& out);

}  // namespace selfdoc
