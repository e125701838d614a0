// Tables drawn with single lines: columns fitted to their contents, each aligned as its column
// says, the header rows set off by a rule. A table wider than its room wraps the text of its
// widest columns first, down to their longest words; one that still does not fit keeps its width.
#pragma once

#include <vector>

#include "pack/markdown/inline_text.hpp"

namespace selfdoc {

enum class ColumnAlignment { Left, Centre, Right };

struct TableText {
  std::vector<ColumnAlignment> alignments;    // one per column
  std::vector<std::vector<InlineText>> rows;  // the header rows first; a short row is filled
  int headerRows = 1;  // ruled off from the rows below
};

// The table's lines within `width` characters where it can be fitted.
PageLines DrawTable(const TableText& table, int width);

}  // namespace selfdoc
