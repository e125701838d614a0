#include "shown_cells.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/attributes.hpp"
#include "base/utf8.hpp"

namespace selfdoc::testing {
namespace {

// ANSI colour order (red 1, blue 4) to the PC's (blue 1, red 4): bits 0 and 2 swap.
int PcColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8); }

// Outside 0-15, so that it cannot be taken for a colour; Attr() turns it into 7 or 0.
constexpr int Default = -1;

// The VGA colour nearest to a 24-bit one, in PC order.
int NearestVgaColour(int r, int g, int b) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - VgaPalette[i].r, dg = g - VgaPalette[i].g, db = b - VgaPalette[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so of two equally near colours the one with the lower index wins.
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

// Bold and reverse are kept apart from the colours, since either can be switched off later and the
// plain colour must then come back.
struct SgrState {
  int foreground = Default, background = Default;  // PC colours 0-15
  bool bold = false, blink = false, reverse = false, underline = false;

  // A colour of 38 or 48 and its parameters: 5;N or 2;R;G;B. Moves `i` past them.
  static int ExtendedColour(const std::vector<int>& p, std::size_t& i) {
    // `i` ends on the colour's last parameter, and the loop in Apply steps past it. 38;5;4 gives
    // PcColour(4) = 1; indexes from 16 up give Default.
    if (i + 2 < p.size() && p[i + 1] == 5) {
      i += 2;
      return p[i] < 16 ? PcColour(p[i]) : Default;
    }
    if (i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;
      return NearestVgaColour(p[i - 2], p[i - 1], p[i]);
    }
    return Default;
  }

  void Apply(const std::vector<int>& p) {
    // A sequence without parameters resets everything, as 0 does.
    if (p.empty()) *this = SgrState{};
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int n = p[i];
      if (n == 0) *this = SgrState{};
      else if (n == 1) bold = true;
      else if (n == 4) underline = true;
      else if (n == 5) blink = true;
      else if (n == 7) reverse = true;
      else if (n == 22) bold = false;
      else if (n == 24) underline = false;
      else if (n == 25) blink = false;
      else if (n == 27) reverse = false;
      else if (n >= 30 && n <= 37) foreground = PcColour(n - 30);
      else if (n == 38) foreground = ExtendedColour(p, i);
      else if (n == 39) foreground = Default;
      else if (n >= 40 && n <= 47) background = PcColour(n - 40);
      else if (n == 48) background = ExtendedColour(p, i);
      else if (n == 49) background = Default;
      else if (n >= 90 && n <= 97) foreground = PcColour(n - 90 + 8);
      else if (n >= 100 && n <= 107) background = PcColour(n - 100 + 8);
    }
  }

  uint8_t Attr() const {
    int fg = foreground == Default ? 7 : foreground;
    int bg = background == Default ? 0 : background;
    // Bold comes before the swap, so it brightens the foreground as set. Bold red reversed on the
    // default background goes from 4 to 12, then becomes the background, where three bits are
    // kept: 0x40.
    if (bold && fg < 8) fg += 8;
    if (reverse) std::swap(fg, bg);
    return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (blink ? 0x80 : 0));
  }
};

}  // namespace

std::vector<ShownRow> CellsOfCapture(const std::vector<std::string>& rows) {
  std::vector<ShownRow> cells;
  SgrState state;
  for (const std::string& row : rows) {
    ShownRow& shown = cells.emplace_back();
    for (std::size_t i = 0; i < row.size();) {
      if (row.compare(i, 2, "\x1B[") == 0) {
        std::size_t end = i + 2;
        while (end < row.size() && !(row[end] >= 0x40 && row[end] <= 0x7E)) ++end;
        // Other sequences are skipped without effect. One that the row cuts short leaves `end` at
        // the row's size, which ends the row.
        if (end < row.size() && row[end] == 'm') {
          std::vector<int> parameters;
          for (std::size_t at = i + 2; at < end;) {
            // After the last semicolon find gives npos, which min brings back to the final byte.
            // An empty parameter between semicolons reads as 0.
            const std::size_t next = std::min(row.find(';', at), end);
            parameters.push_back(std::atoi(row.substr(at, next - at).c_str()));
            at = next + 1;
          }
          state.Apply(parameters);
        }
        i = end + 1;
        continue;
      }
      const std::size_t length = DecodeUtf8(std::string_view(row).substr(i)).length;
      shown.push_back(ShownCell{row.substr(i, length), state.Attr(), state.underline});
      i += length;
    }
  }
  return cells;
}

std::string DescribeRow(const ShownRow& row) {
  std::string text, attrs;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t run = i;
    while (run < row.size() && row[run].attr == row[i].attr && row[run].underline == row[i].underline) ++run;
    char attr[24];
    // Twelve underlined cells of 0x1E give " 0x1E_*12".
    std::snprintf(attr, sizeof attr, " 0x%02X%s*%zu", row[i].attr, row[i].underline ? "_" : "", run - i);
    attrs += attr;
    i = run;
  }
  for (const ShownCell& cell : row) text += cell.glyph;
  return text + "|" + attrs;
}

}  // namespace selfdoc::testing
