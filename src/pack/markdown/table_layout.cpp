#include "pack/markdown/table_layout.hpp"

#include <algorithm>
#include <numeric>
#include <string>

#include "pack/markdown/layout_glyphs.hpp"
#include "pack/markdown/text_width.hpp"

namespace selfdoc {
namespace {

// A cell is framed by a blank on each side and one rule between columns: "│ a │ b │".
constexpr int CellPadding = 2;

struct Rule {
  std::string_view left, join, right, line;
};
constexpr Rule TopRule{glyphs::TopLeft, glyphs::TopTee, glyphs::TopRight, glyphs::Horizontal};
constexpr Rule MiddleRule{glyphs::LeftTee, glyphs::Cross, glyphs::RightTee, glyphs::Horizontal};
constexpr Rule BottomRule{glyphs::BottomLeft, glyphs::BottomTee, glyphs::BottomRight, glyphs::Horizontal};

int TableWidth(const std::vector<int>& widths) {
  return std::accumulate(widths.begin(), widths.end(), 1,
                         [](int sum, int width) { return sum + width + CellPadding + 1; });
}

const InlineText& CellAt(const TableText& table, std::size_t row, std::size_t column) {
  static const InlineText EmptyCell;
  const auto& cells = table.rows[row];
  return column < cells.size() ? cells[column] : EmptyCell;
}

// The widths of the columns when none is wider than `level`, nor narrower than its longest word.
std::vector<int> CappedWidths(const std::vector<int>& natural, const std::vector<int>& narrowest, int level) {
  std::vector<int> widths(natural.size());
  for (std::size_t column = 0; column < natural.size(); ++column) {
    widths[column] = std::min(natural[column], std::max(level, narrowest[column]));
  }
  return widths;
}

// Each column as wide as its widest cell; in a table too wide for `width`, the widest columns
// are narrowed first, each no further than its longest word.
std::vector<int> ColumnWidths(const TableText& table, int width) {
  const std::size_t columns = table.alignments.size();
  std::vector<int> natural(columns, 0);
  std::vector<int> narrowest(columns, 0);
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      const InlineText& cell = CellAt(table, row, column);
      natural[column] = std::max(natural[column], cell.NaturalWidth());
      narrowest[column] = std::max(narrowest[column], cell.LongestWord());
    }
  }
  if (TableWidth(natural) <= width) return natural;
  // The highest level at which the table fits, found by halving; then what room is left goes,
  // a character each, to the columns that the level cut.
  int low = 0;
  int high = *std::max_element(natural.begin(), natural.end());
  while (low < high) {
    const int level = low + (high - low + 1) / 2;
    if (TableWidth(CappedWidths(natural, narrowest, level)) <= width) {
      low = level;
    } else {
      high = level - 1;
    }
  }
  std::vector<int> widths = CappedWidths(natural, narrowest, low);
  int room = width - TableWidth(widths);
  for (std::size_t column = 0; column < columns && room > 0; ++column) {
    if (widths[column] < natural[column]) {
      ++widths[column];
      --room;
    }
  }
  return widths;
}

std::string DrawRule(const Rule& rule, const std::vector<int>& widths) {
  std::string line(rule.left);
  for (std::size_t column = 0; column < widths.size(); ++column) {
    if (column > 0) line += rule.join;
    for (int i = 0; i < widths[column] + CellPadding; ++i) line += rule.line;
  }
  return line + std::string(rule.right);
}

std::string Aligned(const std::string& text, int width, ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::Left: return PaddedRight(text, width);
    case ColumnAlignment::Centre: return Centred(text, width);
    case ColumnAlignment::Right: break;
  }
  return PaddedLeft(text, width);
}

// The lines of one row: its cells wrapped to their columns, side by side.
PageLines DrawRow(const TableText& table, std::size_t row, const std::vector<int>& widths) {
  std::vector<PageLines> cells;
  std::size_t height = 1;
  for (std::size_t column = 0; column < widths.size(); ++column) {
    cells.push_back(WrapText(CellAt(table, row, column), widths[column]));
    height = std::max(height, cells.back().size());
  }
  PageLines lines;
  for (std::size_t line = 0; line < height; ++line) {
    std::string text(glyphs::Vertical);
    for (std::size_t column = 0; column < widths.size(); ++column) {
      const std::string part = line < cells[column].size() ? cells[column][line] : std::string();
      text += ' ';
      text += Aligned(part, widths[column], table.alignments[column]);
      text += ' ';
      text += glyphs::Vertical;
    }
    lines.push_back(std::move(text));
  }
  return lines;
}

}  // namespace

PageLines DrawTable(const TableText& table, int width) {
  if (table.alignments.empty() || table.rows.empty()) return {};
  const std::vector<int> widths = ColumnWidths(table, width);
  std::vector<PageLines> rows;
  bool tallBody = false;  // a body row of more than one line: then a rule between all of them
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    rows.push_back(DrawRow(table, row, widths));
    tallBody = tallBody || (static_cast<int>(row) >= table.headerRows && rows.back().size() > 1);
  }
  PageLines lines{DrawRule(TopRule, widths)};
  const auto header = static_cast<std::size_t>(std::max(table.headerRows, 0));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row > 0 && (row == header || (row > header && tallBody))) lines.push_back(DrawRule(MiddleRule, widths));
    lines.insert(lines.end(), rows[row].begin(), rows[row].end());
  }
  lines.push_back(DrawRule(BottomRule, widths));
  return lines;
}

}  // namespace selfdoc
