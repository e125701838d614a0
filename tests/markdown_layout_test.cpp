// The Markdown layout: small inputs and the page lines they lay out to, element by element.
#include "pack/markdown/markdown_layout.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/limits.hpp"
#include "pack/glyphs.hpp"
#include "scratch_dir.hpp"

namespace selfdoc {
namespace {

// The text's stored characters in code page 437, near forms included, as the packer stores them:
// the UTF-8 of their glyphs, as the layout holds them.
class Cp437Glyphs : public GlyphConversion {
 public:
  std::string operator()(std::string_view utf8, InputPosition where) const override {
    std::string glyphs;
    for (const char byte : converter_.Convert(utf8, where)) glyphs += GlyphUtf8(static_cast<uint8_t>(byte));
    return glyphs;
  }
  bool HasStoredForm(std::string_view utf8) const override { return converter_.HasStoredForm(utf8); }

 private:
  mutable GlyphConverter converter_{Charset::Cp437, GlyphMode::NearForms};
};

// Text stored as UTF-8, as it is.
class Utf8Glyphs : public GlyphConversion {
 public:
  std::string operator()(std::string_view utf8, InputPosition) const override { return std::string(utf8); }
  bool HasStoredForm(std::string_view) const override { return true; }
};

// The page of `markdown` at `width`, in UTF-8 as the layout gives it (a code page 437 page as the
// UTF-8 of its glyphs).
std::vector<std::string> Page(const std::string& markdown, int width = 80, bool utf8 = false) {
  MarkdownOptions options;
  options.width = width;
  options.utf8 = utf8;
  std::vector<std::string> shown;
  const auto keep = [&shown](std::string_view line, InputPosition) { shown.emplace_back(line); };
  if (utf8) {
    LayOutMarkdown(markdown, options, Utf8Glyphs(), keep);
  } else {
    LayOutMarkdown(markdown, options, Cp437Glyphs(), keep);
  }
  return shown;
}

struct Case {
  const char* label;
  std::string markdown;
  int width;
  std::vector<std::string> lines;
};

// Whole vectors are compared, so a missing or extra empty line fails a case as surely as wrong
// text. A failed case is named by its label and the later ones still run.
void ExpectPages(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Page(c.markdown, c.width), c.lines) << c.label;
  }
}

// Lines are filled as far as whole words fit: at width 20 "The quick brown fox" takes 19, so
// "jumps" moves down. The 26-letter word at width 10 starts on a fresh line and is cut into 10, 10
// and 6 letters, after which "cd" still fits. "ab… cd" looks 6 wide, but is stored as 8 characters
// and therefore wraps.
TEST(MarkdownLayout, BlocksOfText) {
  ExpectPages({
      {"an empty document", "", 80, {}},
      {"blank lines only", "\n\n  \n", 80, {}},
      {"paragraphs wrapped at blanks, one empty line between blocks",
       "The quick brown fox\njumps over the lazy dog.\n\n\n\nSecond   paragraph.", 20,
       {"The quick brown fox", "jumps over the lazy", "dog.", "", "Second paragraph."}},
      {"hard line breaks kept", "one  \ntwo\\\nthree", 80, {"one", "two", "three"}},
      {"a word longer than the width is cut, nothing lost", "ab abcdefghijklmnopqrstuvwxyz cd", 10,
       {"ab", "abcdefghij", "klmnopqrst", "uvwxyz cd"}},
      {"text measured as stored: … takes the three characters of its near form", "ab… cd", 6, {"ab...", "cd"}},
      {"inline code, emphasis and strikethrough lose their markers",
       "Use `make`, *now*, **really** ___now___ and ~~not~~ ~gone~.", 80,
       {"Use make, now, really now and not gone."}},
      {"a thematic break across the page", "a\n\n***\n\nb", 10, {"a", "", "──────────", "", "b"}},
      {"front matter at the top is skipped", "---\ntitle: x\nlist: [a]\n---\nText", 80, {"Text"}},
      {"front matter ended by ...", "---\na: 1\n...\n\nText", 80, {"Text"}},
      {"a rule at the top with no end is no front matter", "---\nText", 10, {"──────────", "", "Text"}},
  });
}

// The box and a blank inside each edge take 4 columns. At width 13 the title has 9, so "A title
// of", 10 long, breaks before "of". An odd blank left by centring goes to the right: "Title" in 18
// columns has 6 before it and 7 after. At width 4 no room is left for text in a box, and the cut
// title is underlined to the length of its longest line.
TEST(MarkdownLayout, Headings) {
  ExpectPages({
      {"level 1 in a double box the page's width, centred", "# Title", 20,
       {"╔══════════════════╗", "║      Title       ║", "╚══════════════════╝"}},
      {"a long title wraps inside its box", "# A title of many words", 13,
       {"╔═══════════╗", "║  A title  ║", "║  of many  ║", "║   words   ║", "╚═══════════╝"}},
      {"level 2 underlined with double lines, level 3 and below with single ones",
       "## Part two\n### Step\n###### Six", 80, {"Part two", "════════", "", "Step", "────", "", "Six", "───"}},
      {"setext headings", "Title\n=====\n\nPart\n----", 12,
       {"╔══════════╗", "║  Title   ║", "╚══════════╝", "", "Part", "════"}},
      {"a title too narrow for a box is underlined", "# Title", 4, {"Titl", "e", "════"}},
  });
}

// A nested list's marker starts in the column where the parent item's text starts, which is why d
// under "1. c" is indented 5 and not 4. Its bullet is the second level's o, so numbered levels
// count too; the fourth level begins the three bullets again. Wrapping counts the indent: at width
// 12 an item has 8 columns for text. A task's box replaces the bullet but follows a number.
TEST(MarkdownLayout, Lists) {
  ExpectPages({
      {"a bullet for each level, each level 2 further in",
       "- one\n- two\n  - nested\n    - deeper\n      - fourth\n- three", 80,
       {"  ∙ one", "  ∙ two", "    o nested", "      ■ deeper", "        ∙ fourth", "  ∙ three"}},
      {"continuation lines hung under the item's text", "- a long item that wraps", 12,
       {"  ∙ a long", "    item", "    that", "    wraps"}},
      {"a loose list: an empty line between items and between an item's blocks", "- a\n\n  more\n- b", 80,
       {"  ∙ a", "", "    more", "", "  ∙ b"}},
      {"numbers kept, right-aligned", "9. nine\n10. ten", 80, {"   9. nine", "  10. ten"}},
      {"the delimiter kept", "3) c\n4) d", 80, {"  3) c", "  4) d"}},
      {"task items", "- [ ] open\n- [x] done\n- plain\n1. [X] numbered", 80,
       {"  [ ] open", "  [√] done", "  ∙ plain", "", "  1. [√] numbered"}},
      {"lists inside items of the other kind", "- a\n  1. b\n\n1. c\n   - d", 80,
       {"  ∙ a", "    1. b", "", "  1. c", "     o d"}},
      {"an empty item keeps its bullet", "- \n- b", 80, {"  ∙", "  ∙ b"}},
      {"code inside an item", "- item\n\n      code", 80, {"  ∙ item", "", "        code"}},
  });
}

// Each quote level takes 2 columns, so at width 12 "three four" fills the remaining 10 exactly.
// The tab in the code runs to column 8, and the indent of 4 makes that 12 blanks. Of the 120
// nested quotes at width 20, 5 bars are drawn, since they use up 10 columns; the text is kept
// whatever its depth.
TEST(MarkdownLayout, QuotesAndCode) {
  ExpectPages({
      {"a bar and a blank before each line of a quote", "> quoted\n> > nested", 80,
       {"│ quoted", "│", "│ │ nested"}},
      {"a quote's text wrapped inside its bar", "> one two three four", 12, {"│ one two", "│ three four"}},
      {"fenced code kept as written, indented 4, never wrapped, tabs expanded",
       "```c\nint main() {\n\treturn 0;\n\n}\n```", 10,
       {"    int main() {", "            return 0;", "", "    }"}},
      {"indented code", "Text\n\n    indented  \n", 80, {"Text", "", "    indented"}},
      {"an empty fence lays out nothing", "a\n\n```\n```\n\nb", 80, {"a", "", "b"}},
      {"deep nesting stops indenting at half the page", std::string(120, '>') + " x", 20, {"│ │ │ │ │ x"}},
  });
}

// Unwrapped, the columns need 7 and 28 characters, and borders with padding add 7: 42 in all.
// There is no newline at the end, so a case can append one more row.
const std::string WideTable = "| Name | Description |\n|---|---|\n| selfdoc | a document that shows itself |";

// At width 30 the borders leave 23 columns: 7 stay with the narrow column and 16 go to the wide
// one. At width 10 neither column shrinks below its longest word, 7 for "selfdoc" and 11 for
// "Description", so the table comes out 25 wide and runs past the page. Lines between the body
// rows appear only in the table where a row wraps; the first table, all single lines, has none.
TEST(MarkdownLayout, Tables) {
  ExpectPages({
      {"columns fitted to their contents and aligned, the header set off",
       "| Left | Centre | Right |\n|:-----|:------:|------:|\n| a | b | c |\n| longer cell | x | 1,000 |", 80,
       {"┌─────────────┬────────┬───────┐", "│ Left        │ Centre │ Right │", "├─────────────┼────────┼───────┤",
        "│ a           │   b    │     c │", "│ longer cell │   x    │ 1,000 │", "└─────────────┴────────┴───────┘"}},
      {"a table wider than the page wraps its widest column", WideTable, 30,
       {"┌─────────┬──────────────────┐", "│ Name    │ Description      │", "├─────────┼──────────────────┤",
        "│ selfdoc │ a document that  │", "│         │ shows itself     │", "└─────────┴──────────────────┘"}},
      {"one that cannot be fitted keeps its longest words whole", WideTable, 10,
       {"┌─────────┬─────────────┐", "│ Name    │ Description │", "├─────────┼─────────────┤",
        "│ selfdoc │ a document  │", "│         │ that shows  │", "│         │ itself      │",
        "└─────────┴─────────────┘"}},
      {"rows of several lines are ruled apart", WideTable + "\n| x | y |", 30,
       {"┌─────────┬──────────────────┐", "│ Name    │ Description      │", "├─────────┼──────────────────┤",
        "│ selfdoc │ a document that  │", "│         │ shows itself     │", "├─────────┼──────────────────┤",
        "│ x       │ y                │", "└─────────┴──────────────────┘"}},
      {"a short row is filled", "| a | b |\n|---|---|\n| c |", 80,
       {"┌───┬───┐", "│ a │ b │", "├───┼───┤", "│ c │   │", "└───┴───┘"}},
  });
}

TEST(MarkdownLayout, LinksAndImages) {
  const auto Rule = [](int width) {
    std::string line;
    for (int i = 0; i < width; ++i) line += "─";
    return line;
  };
  ExpectPages({
      {"links numbered, each address listed once at the end",
       "See [the docs](https://example.org/docs) and [again](https://example.org/docs), [more](b).", 80,
       {"See the docs[1] and again[1], more[2].", "", Rule(80), "[1] https://example.org/docs", "[2] b"}},
      {"no number where the text is the address, or the link leads nowhere off the page",
       "<https://example.org>, www.example.com, <me@example.org>, [top](#top), [none]().", 80,
       {"https://example.org, www.example.com, me@example.org, top, none."}},
      {"images with their address; a badge is only its image",
       "![A cat](cat.png) ![](dot.png) [![build](badge.svg)](https://ci.example.org)", 80,
       {"[image: A cat][1] [image][2] [image: build]", "", Rule(80), "[1] cat.png", "[2] dot.png"}},
      {"an address too long for its note's line on a line of its own, past the width where it must",
       "[a](https://example.org/long) [b](https://example.org/a/very/long/path)", 20,
       {"a[1] b[2]", "", Rule(20), "[1]", "https://example.org/long", "[2]", "https://example.org/a/very/long/path"}},
      {"numbers right-aligned", "[a](https://x.org/a)", 20, {"a[1]", "", Rule(20), "[1] https://x.org/a"}},
  });
  std::string tenLinks;
  for (char name = 'a'; name <= 'j'; ++name) tenLinks += std::string("[") + name + "](u" + name + ") ";
  const std::vector<std::string> page = Page(tenLinks);
  ASSERT_EQ(page.size(), 13u);
  EXPECT_EQ(page[3], " [1] ua");
  EXPECT_EQ(page[12], "[10] uj");
}

TEST(MarkdownLayout, HtmlLosesItsTagsAndKeepsItsText) {
  const auto Rule = [] {
    std::string line;
    for (int i = 0; i < 80; ++i) line += "─";
    return line;
  };
  // A comment runs to its "-->", so neither the lone "->" nor the tags inside it bring any text
  // out. Scripts and styles vanish with their contents, inline ones included. Source line breaks
  // and indents inside a block collapse to blanks, leaving <br> to break the line. Entities become
  // characters without being taken for markup: &lt; ends up as a plain '<'.
  ExpectPages({
      {"blocks: <img> as an image, <br> a break, comments, scripts and styles gone",
       "<p align=\"center\">\n  <img src=\"logo.png\" alt=\"Logo &amp; name\">\n  <br>Fast &amp; small\n</p>\n\n"
       "<!-- a comment -> with <b>tags</b> -->\n\n<script>\nalert(1)\n</script>\n\n<style>p { color: red }</style>\n\nAfter.",
       80, {"[image: Logo & name][1]", "Fast & small", "", "After.", "", Rule(), "[1] logo.png"}},
      {"a link, and a badge in HTML",
       "<div><a href=\"https://x.org\">site</a> <a href=\"https://ci\"><img src=\"b.svg\" alt=\"CI\"></a></div>", 80,
       {"site[1] [image: CI]", "", Rule(), "[1] https://x.org"}},
      {"inline HTML", "Press <kbd>Ctrl</kbd>+<kbd>C</kbd>,<br>then <!-- hidden --> go <script>x()</script>caf&eacute;.",
       80, {"Press Ctrl+C,", "then go café."}},
      {"HTML headings as headings", "<h1 align=\"center\">\n  Project\n</h1>\n<p>Tagline</p>\n<h2>Part</h2>", 20,
       {"╔══════════════════╗", "║     Project      ║", "╚══════════════════╝", "", "Tagline", "", "Part", "════"}},
      {"a '<' that starts no tag stays", "<div>\na < b &lt; c\n</div>", 80, {"a < b < c"}},
  });
}

// Every glyph the layout adds comes from above 0x7F or from ASCII: printing writes a line's
// bytes unchanged, and a bullet must not reach a printer as a control.
TEST(MarkdownLayout, AddsNoGlyphFromTheControlRange) {
  const std::string everything =
      "# Title\n\n## Part\n\n### Step\n\n- a\n  - b\n    - c\n      - [ ] d\n      - [x] e\n\n1. f\n\n"
      "> quote\n\n```\ncode\n```\n\n| a | b |\n|:-:|--:|\n| c | d |\n\n[link](x) ![image](y)\n\n---\n";
  MarkdownOptions options;
  LayOutMarkdown(everything, options, Cp437Glyphs(), [](std::string_view line, InputPosition) {
    for (const char byte : line) EXPECT_GE(static_cast<uint8_t>(byte), 0x20) << line;
  });
}

std::string Repeated(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

struct ElementCase {
  const char* label;
  std::string markdown;
  int width;
  std::vector<std::string> lines;
  bool utf8 = false;  // the page stored as UTF-8, else as code page 437
};

TEST(MarkdownLayout, GitHubsElements) {
  const std::string longAddress = "https://example.org/" + std::string(280, 'a');
  const ElementCase cases[] = {
      {"an HTML table, its header row of <th> ruled off",
       "<table>\n  <tr><th>Constant</th><th>Description</th></tr>\n"
       "  <tr><td><code>SSL_OP_ALL</code></td><td>Applies workarounds.</td></tr>\n</table>",
       80,
       {"┌────────────┬──────────────────────┐", "│ Constant   │ Description          │",
        "├────────────┼──────────────────────┤", "│ SSL_OP_ALL │ Applies workarounds. │",
        "└────────────┴──────────────────────┘"}},
      {"<thead> and <tbody>: the head's row is the header, colspan ignored, a short row filled",
       "<table><thead><tr><td colspan=\"2\">Head</td></tr></thead>\n<tbody><tr><td>a</td><td>b</td></tr></tbody></table>",
       80, {"┌──────┬───┐", "│ Head │   │", "├──────┼───┤", "│ a    │ b │", "└──────┴───┘"}},
      {"a table without a header row, its text outside the cells before it, fitted to the page",
       "<table>\n<caption>Sizes</caption>\n<tr><td>small</td><td>one two three four</td></tr>\n"
       "<tr><td>large</td><td>5</td></tr>\n</table>",
       20,
       {"Sizes", "", "┌───────┬──────────┐", "│ small │ one two  │", "│       │ three    │", "│       │ four     │",
        "├───────┼──────────┤", "│ large │ 5        │", "└───────┴──────────┘"}},
      {"Markdown between the HTML of a cell goes in the cell",
       "<table>\n<tr>\n<td>\n\n**Bold** text\n\n</td>\n<td>\n\n- item\n\n</td>\n</tr>\n</table>\n\nAfter.", 80,
       {"┌───────────┬──────┐", "│ Bold text │ item │", "└───────────┴──────┘", "", "After."}},
      {"<summary> underlined as a level-3 heading, <hr> a rule",
       "<details>\n<summary>More</summary>\n\nHidden text.\n\n</details>\n\n<hr>\n\nEnd.", 20,
       {"More", "────", "", "Hidden text.", "", "────────────────────", "", "End."}},
      {"<kbd>, <sup> and <sub> keep their text", "Press <kbd>Ctrl</kbd>+<kbd>C</kbd>: x<sup>2</sup>, H<sub>2</sub>O.",
       80, {"Press Ctrl+C: x2, H2O."}},
      {"an address too long for the rest of its line starts a line of its own, past the width where it must",
       "See https://x.org/ab and https://example.org/abcdef now.", 20,
       {"See https://x.org/ab", "and", "https://example.org/abcdef", "now."}},
      {"... which after a marker is the line the marker stands on", "- https://example.org/abcdef", 20,
       {"  ∙ https://example.org/abcdef"}},
      {"past the viewer's reach an address is broken, its further pieces marked", "<" + longAddress + ">", 80,
       {longAddress.substr(0, limits::LastViewableChar), "»" + longAddress.substr(limits::LastViewableChar)}},
      {"alerts: a quote headed by its word",
       "> [!NOTE]\n> Read this.\n\n> [!caution]\n>\n> Hot.\n\n> [!TIP] not alone on its line", 80,
       {"│ Note", "│ Read this.", "", "│ Caution", "│ Hot.", "", "│ [!TIP] not alone on its line"}},
      {"footnotes in code page 437: [fN] marks, listed under Notes in the order of their references",
       "A[^n] b[^m] [^none].\n\n[^m]: Em.\n[^n]: En.", 40,
       {"A[f1] b[f2] [^none].", "", "Notes", "═════", "", "[f1] En.", "", "[f2] Em."}},
      {"footnotes in UTF-8: superscript numbers", "A[^n] b[^m].\n\n[^m]: Em.\n[^n]: En.", 20,
       {"A¹ b².", "", "Notes", "═════", "", "¹ En.", "", "² Em."}, true},
      {"the links of footnotes numbered after those of the text, their addresses listed last",
       "[x](u1) A[^1]\n\n[^1]: See [y](u2).", 20,
       {"x[1] A[f1]", "", "Notes", "═════", "", "[f1] See y[2].", "", std::string(Repeated("─", 20)), "[1] u1",
        "[2] u2"}},
      {"emoji shortcodes in code page 437: the near form, else the shortcode as written; code keeps them",
       ":heavy_check_mark: :x: :arrow_up:! :smile: :nonesuch: 10:30:00 `:x:`", 80,
       {"√ :x: ^! :smile: :nonesuch: 10:30:00 :x:"}},
      {"emoji shortcodes in UTF-8", ":tada: :x::x: :nonesuch: `:x:`", 80, {"🎉 ❌❌ :nonesuch: :x:"}, true},
      {"a number wider than the room to hang the text stands alone before it", "99999. first item", 12,
       {"  99999.", "      first", "      item"}},
      {"nested bullets on a narrow page: the text hung under them as far as the page allows",
       "- one two three\n  - nested item text", 16, {"  ∙ one two", "    three", "    o nested", "      item text"}},
      {"a quote bar on a page of three", "> a b", 3, {"│ a", "│ b"}},
      {"a title whose address is too long for its box is underlined", "# <https://example.org/long/address>", 20,
       {"https://example.org/long/address", "════════════════════"}},
  };
  for (const ElementCase& c : cases) {
    EXPECT_EQ(Page(c.markdown, c.width, c.utf8), c.lines) << c.label;
  }
}

// The words of a page, split at blanks.
std::vector<std::string> Words(const std::vector<std::string>& page) {
  std::vector<std::string> words;
  for (const std::string& line : page) {
    std::istringstream text(line);
    for (std::string word; text >> word;) words.push_back(word);
  }
  return words;
}

std::string Fixture(const std::string& name) {
  return testing::ReadWholeFile(SELFDOC_SOURCE_DIR "/tests/data/" + name);
}

// Each text with a word that must stand on its page.
TEST(MarkdownLayout, NothingVanishes) {
  std::string deepList;
  for (int level = 1; level <= 16; ++level) {
    deepList += std::string(static_cast<std::size_t>(4 * (level - 1)), ' ') + std::to_string(level) + ". level\n";
  }
  struct WordCase {
    const char* label;
    std::string markdown;
    int width;
    std::string word;
  };
  const WordCase cases[] = {
      {"a rule at the top without a key: line is no front matter",
       "---\n\nWelcome. This paragraph stays.\n\n## Usage\n\n---\n\nLicence.", 80, "Welcome."},
      {"front matter without its end is text", "---\ntitle: x\n\nBody.", 80, "title:"},
      {"an unclosed <style> in a sentence is text", "Put your CSS in a <style> element in the page head, and go on.",
       80, "element"},
      {"... its tag as written", "Put your CSS in a <style> element.", 80, "<style>"},
      {"an unclosed <script> in an HTML block", "<div>\n<script>\nvar shown;\n</div>", 80, "shown;"},
      {"a number on a narrow page", "99999. first item", 12, "99999."},
      {"a nested bullet on a narrow page", "- one two three\n  - nested item text", 16, "o"},
      {"the numbers of deep levels", deepList, 80, "16."},
      {"a task box on a narrow page", "1. [x] done", 4, "[√]"},
      {"a quote's bar on a narrow page", "> quoted", 3, "│"},
      {"a quote's bar deep in a list", "- a\n  - b\n    - c\n      - d\n\n        > quoted", 16, "│"},
      {"a footnote's text", Fixture("nodejs-building.md"), 80, "Older"},
      {"an alert's word", Fixture("nodejs-internal-api.md"), 80, "Note"},
      {"the text of an HTML table's cell", Fixture("nodejs-os.md"), 80, "SIGHUP"},
      {"text inside <sup> in a block", Fixture("got-readme.md"), 80, "Sindre's"},
      {"a shortcode of an emoji without a near form", Fixture("got-readme.md"), 80, ":x:"},
  };
  for (const WordCase& c : cases) {
    const std::vector<std::string> words = Words(Page(c.markdown, c.width));
    EXPECT_NE(std::find(words.begin(), words.end(), c.word), words.end()) << c.label;
  }
}

// A UTF-8 page counts columns, a wide character two, and breaks text without blanks between its
// ideographs, but never before closing punctuation nor after opening punctuation.
TEST(MarkdownLayout, ChineseAndJapaneseInTheirColumns) {
  const Case cases[] = {
      {"a paragraph without blanks", "这是一个句子。下一句话，还有更多。", 12,
       {"这是一个句", "子。下一句", "话，还有更", "多。"}},
      {"opening punctuation stays with what follows it", "他说「你好」，然后走了。", 10, {"他说「你", "好」，然后", "走了。"}},
      {"a note's mark stays with its text", "请查看[文档](u)。再见", 14,
       {"请查看文", "档[1]。再见", "", "──────────────", "[1] u"}},
      {"a table's columns as wide as their columns", "| 项 | 说明 |\n|:-:|---|\n| 拼音 | 支持 🚀 |", 80,
       {"┌──────┬─────────┐", "│  项  │ 说明    │", "├──────┼─────────┤", "│ 拼音 │ 支持 🚀 │", "└──────┴─────────┘"}},
      {"a title centred in its box", "# 标题", 12, {"╔══════════╗", "║   标题   ║", "╚══════════╝"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Page(c.markdown, c.width, true), c.lines) << c.label;
  }
}

TEST(MarkdownLayout, CountsTheColumnsOfADelimiterRow) {
  const std::pair<const char*, int> cases[] = {
      {"|---|:-:|--:|", 3}, {"--- | ---", 2}, {"  > |:--|  ", 1}, {"| - | - |\r", 2},
      {"---", 0},           {"| a | b |", 0}, {"", 0},           {"|", 0},
  };
  for (const auto& [line, columns] : cases) EXPECT_EQ(DelimiterRowColumns(line), columns) << line;
}

}  // namespace
}  // namespace selfdoc
