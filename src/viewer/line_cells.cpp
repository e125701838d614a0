#include "viewer/line_cells.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/shown_text.hpp"
#include "base/strings.hpp"

namespace selfdoc {
namespace {

// The most bytes of a line that the viewer reads: a line is no longer.
constexpr std::size_t LongestLine = 65535;

std::string_view LineText(const uint8_t* line) {
  const auto* text = reinterpret_cast<const char*>(line);
  return {text, strnlen(text, LongestLine)};
}

// A code page 437 line, as DrawLine has always taken it: the characters from FirstCol on, as many
// as the row shows, padded with blanks (as PadRight pads them).
void Cp437Cells(std::span<Cell> cells, const uint8_t* line, int firstCol, uint8_t attr) {
  const std::string_view text = ZToString(ZCopyRange(line, firstCol - 1, static_cast<int>(cells.size())));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = i < text.size() ? GlyphCell(static_cast<uint8_t>(text[i]), attr) : BlankCell(attr);
  }
}

// Each character of a UTF-8 line with the column it begins at, until `visit` says to stop.
template <typename Visit>
void EachCharacter(std::string_view text, Visit visit) {
  int col = 1;
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = NextCharacter(text, at);
    if (!visit(at, col, character)) return;
    col += character.width;
    at += character.length;
  }
}

}  // namespace

Cell CharacterCell(std::string_view text, const TextCharacter& character, uint8_t attr) {
  const auto uncertain = static_cast<uint8_t>(character.uncertain ? Cell::Uncertain : 0);
  return Cell(ShownCharacter(text, character), attr, static_cast<uint8_t>(uncertain | (character.width == 2 ? Cell::Wide : 0)));
}

void LineCells(std::span<Cell> cells, const uint8_t* line, TextEncoding encoding, int firstCol, uint8_t attr) {
  if (encoding == TextEncoding::Cp437) {
    Cp437Cells(cells, line, firstCol, attr);
    return;
  }
  std::fill(cells.begin(), cells.end(), BlankCell(attr));
  const int lastCol = firstCol + static_cast<int>(cells.size()) - 1;
  const std::string_view text = LineText(line);
  EachCharacter(text, [&](std::size_t at, int col, const TextCharacter& character) {
    if (col > lastCol) return false;
    // A wide character that the left or the right edge cuts stays a blank.
    if (col >= firstCol && col + character.width - 1 <= lastCol) {
      const auto index = static_cast<std::size_t>(col - firstCol);
      cells[index] = CharacterCell(text.substr(at), character, attr);
      if (character.width == 2) cells[index + 1] = Cell("", attr, Cell::WideContinued);
    }
    return true;
  });
}

int ColumnOfOffset(const uint8_t* line, TextEncoding encoding, std::size_t offset) {
  if (encoding == TextEncoding::Cp437) return static_cast<int>(offset) + 1;
  int column = 1;
  EachCharacter(LineText(line), [&](std::size_t at, int col, const TextCharacter& character) {
    if (at + character.length > offset) {
      column = col;
      return false;
    }
    column = col + character.width;
    return true;
  });
  return column;
}

int ColumnsOfBytes(const uint8_t* line, TextEncoding encoding, std::size_t offset, std::size_t length) {
  if (encoding == TextEncoding::Cp437 || length == 0) return static_cast<int>(length);
  const std::size_t last = offset + length - 1;
  int first = 0, end = 0;
  EachCharacter(LineText(line), [&](std::size_t at, int col, const TextCharacter& character) {
    if (first == 0 && at + character.length > offset) first = col;
    end = col + character.width;
    return at + character.length <= last;
  });
  return first == 0 ? 0 : end - first;
}

}  // namespace selfdoc
