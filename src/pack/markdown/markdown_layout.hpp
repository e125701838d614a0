// Markdown in, a laid-out page out: the text is parsed as GitHub parses it (CommonMark with
// tables, strikethrough, autolinks, task lists and footnotes), and each element laid out within
// the page's width, measured as stored (text_width.hpp). The text of every node is converted to
// stored characters before it is measured, so a character stored as several ("…" as "...")
// counts as those.
//
// Only code blocks, tables that cannot be fitted, and addresses longer than their lines keep
// lines wider than the page. Link and image addresses are numbered notes ("[N]"), listed once
// each at the end of the page, after the footnotes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pack/markdown/glyph_conversion.hpp"
#include "pack/markdown/inline_text.hpp"

namespace selfdoc {

// The most columns a table may have: the parser's time grows with the square of a table's
// columns, so a wider one is refused before it is parsed.
constexpr int MostTableColumns = 1000;

// The columns of the table whose delimiter row `line` is ("|---|:--:|", inside quotes too), or
// 0 for a line that is none.
int DelimiterRowColumns(std::string_view line);

struct MarkdownOptions {
  int width = 80;      // columns a line of text may take
  int tabWidth = 8;    // tab stops in code blocks; 0 keeps a tab as its character
  bool utf8 = false;   // the page is stored as UTF-8, else as code page 437: the form of footnote
                       // marks, and whether an emoji without a near form replaces its shortcode
};

// Takes the page's lines in order, each with where in the input the text it shows begins: a line
// of code at its own line, any other line at the block it belongs to (a paragraph, a heading, a
// table, an item); the footnotes and the link notes at the end come with the text's last line.
using PageSink = std::function<void(std::string_view line, InputPosition at)>;

// The text with a YAML front matter block at its top ("---", at least one "key:" line, up to a
// line "---" or "...") emptied, its line ends kept so that lines are still counted from the top
// of the file.
std::string WithoutFrontMatter(std::string_view markdown);

// Lays out the page of `markdown` (UTF-8, taken whole) into `out`, a block at a time; a YAML
// front matter block at its top is skipped. Throws std::bad_alloc when memory runs out, in the
// parser too.
void LayOutMarkdown(std::string_view markdown, const MarkdownOptions& options, const GlyphConversion& toGlyphs,
                    const PageSink& out);

}  // namespace selfdoc
