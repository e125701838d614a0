#include "viewer/render.hpp"

#include <array>
#include <string>

#include "base/strings.hpp"
#include "viewer/command_table.hpp"
#include "viewer/line_cells.hpp"

namespace selfdoc {
namespace {

constexpr std::string_view StatusItemGap = "  ";

// The labels of the command table, in its order, with a gap between each two.
constexpr std::size_t StatusTextLength() {
  std::size_t length = 0;
  for (const KeyCommand& key : CommandTable) {
    if (key.label.empty()) continue;
    if (length > 0) length += StatusItemGap.size();
    length += key.label.size();
  }
  return length;
}

constexpr std::array<char, StatusTextLength()> StatusChars = [] {
  std::array<char, StatusTextLength()> text{};
  std::size_t at = 0;
  const auto append = [&text, &at](std::string_view part) {
    for (const char c : part) text[at++] = c;
  };
  for (const KeyCommand& key : CommandTable) {
    if (key.label.empty()) continue;
    if (at > 0) append(StatusItemGap);
    append(key.label);
  }
  return text;
}();

}  // namespace

const std::string_view StatusText(StatusChars.data(), StatusChars.size());

uint8_t ReverseAttr(uint8_t attr) {
  const auto colours = static_cast<uint8_t>(attr & 0x77);
  return static_cast<uint8_t>((attr & 0x88) | ((colours << 4) & 0x70) | (colours >> 4));
}

namespace {

// The match on a row that shows line FoundLine: from its first shown column to the last column
// at most (SetAttrs stops at the row's end). A match that begins left of FirstCol or right of the
// last column is not marked.
void HighlightMatch(Session& session, int line, int row) {
  const Search& search = session.search;
  if (search.FoundCol == NoMatch || line != search.FoundLine) return;
  const int start = search.FoundCol - session.view.FirstCol + 1;
  if (start < 1 || start > session.ScreenCols()) return;
  session.screen.SetAttrs(search.FoundWidth, row, start, session.view.MatchAttr);
}

}  // namespace

void DrawLine(Session& session, int line, int row) {
  Document& document = session.document;
  const uint8_t attr = session.view.BodyAttr;
  const int cols = session.ScreenCols();
  if (line <= document.LineCount) {
    LineCells(session.screen.Row(row), document.Line(line), document.Encoding, session.view.FirstCol, attr);
  } else {
    session.screen.PutText(PadRight("", cols), row, 1, attr);
  }
  HighlightMatch(session, line, row);
}

void DrawPage(Session& session) {
  for (int row = 1; row < session.ScreenRows(); ++row) DrawLine(session, session.view.TopLine + row - 1, row);
}

void DrawStatusLine(Session& session) {
  session.screen.PutText(CenterText(StatusText, session.ScreenCols()), session.ScreenRows(), 1, session.view.BarAttr);
}

}  // namespace selfdoc
