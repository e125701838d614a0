#include "viewer/line_cells.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/cp437.hpp"
#include "base/unicode.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// The text a character of a UTF-8 line shows as.
std::string_view ShownText(std::string_view text, const TextCharacter& character) {
  if (!character.valid) return Replacement;
  if (character.first < 0x20) return GlyphUtf8(static_cast<uint8_t>(character.first));
  if (character.first == 0x7F || (character.first >= 0x80 && character.first < 0xA0)) return Replacement;
  return text.substr(0, character.length);
}

// The line's text, or as much of it as `most` bytes.
std::string_view LineText(const uint8_t* line, std::size_t most) {
  const auto* text = reinterpret_cast<const char*>(line);
  return {text, strnlen(text, most)};
}

// The most bytes of a line that the viewer reads: a line is no longer.
constexpr std::size_t LongestLine = 65535;

}  // namespace

std::vector<Cell> LineCells(const uint8_t* line, bool utf8, int firstCol, int count, uint8_t attr) {
  std::vector<Cell> cells(static_cast<std::size_t>(count), BlankCell(attr));
  const int lastCol = firstCol + count - 1;
  const std::string_view text = LineText(line, utf8 ? LongestLine : static_cast<std::size_t>(std::max(lastCol, 0)));
  if (!utf8) {
    for (int col = firstCol; col <= lastCol && static_cast<std::size_t>(col) <= text.size(); ++col) {
      cells[static_cast<std::size_t>(col - firstCol)] = GlyphCell(static_cast<uint8_t>(text[static_cast<std::size_t>(col - 1)]), attr);
    }
    return cells;
  }
  int col = 1;
  for (std::size_t at = 0; at < text.size() && col <= lastCol;) {
    const TextCharacter character = NextCharacter(text, at);
    const int width = character.width;
    // A wide character that the left or the right edge cuts stays a blank.
    if (col >= firstCol && col + width - 1 <= lastCol) {
      const auto uncertain = static_cast<uint8_t>(character.uncertain ? Cell::Uncertain : 0);
      const std::size_t index = static_cast<std::size_t>(col - firstCol);
      cells[index] = Cell(ShownText(text.substr(at), character), attr,
                          static_cast<uint8_t>(uncertain | (width == 2 ? Cell::Wide : 0)));
      if (width == 2) cells[index + 1] = Cell("", attr, Cell::WideContinued);
    }
    col += width;
    at += character.length;
  }
  return cells;
}

int ColumnOfOffset(const uint8_t* line, bool utf8, std::size_t offset) {
  if (!utf8) return static_cast<int>(offset) + 1;
  const std::string_view text = LineText(line, LongestLine);
  int col = 1;
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = NextCharacter(text, at);
    if (at + character.length > offset) break;
    col += character.width;
    at += character.length;
  }
  return col;
}

}  // namespace selfdoc
