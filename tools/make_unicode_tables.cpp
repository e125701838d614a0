// Writes the Unicode tables that the viewer and the packer share (src/base/unicode.*), made from
// the Unicode data in utf8proc, the packer's own Unicode library: each character's width on a
// terminal and its kind, its letter without diacritical marks, and its simple case folding. Run
// at build time; the viewer stubs take the file it writes and link no utf8proc.
//   make_unicode_tables OUTPUT.cpp
#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/unicode_classes.hpp"

namespace {

using selfdoc::unicode_classes::EmojiModifier;
using selfdoc::unicode_classes::IsDiacriticalMark;
using selfdoc::unicode_classes::Pictograph;
using selfdoc::unicode_classes::RegionalIndicator;
using selfdoc::unicode_classes::Uncertain;
using selfdoc::unicode_classes::WidthMask;

constexpr char32_t LastCodePoint = 0x10FFFF;
// The most code points one run of the folding table holds: its count has 7 bits.
constexpr int MaxFoldRun = 127;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

const utf8proc_property_t& Property(char32_t c) { return *utf8proc_get_property(static_cast<utf8proc_int32_t>(c)); }

// What a terminal must know of a character to give it its cells: its width, and whether terminals
// agree on it.
uint8_t ClassOf(char32_t c) {
  const utf8proc_property_t& property = Property(c);
  // A control takes a column: the viewer shows it as a glyph (utf8proc gives it none).
  const int width = property.category == UTF8PROC_CATEGORY_CC ? 1 : utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
  const bool pictograph = property.boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
  const bool regional = property.boundclass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR;
  const bool modifier = c >= 0x1F3FB && c <= 0x1F3FF;  // the emoji skin tones
  const bool variation = c == 0xFE0F || c == 0x200D;   // emoji presentation, and the joiner of emoji sequences
  // Terminals disagree on the widths of emoji, of the joiners and selectors of their sequences, of
  // private characters and of symbols that some fonts draw wide.
  const bool symbol = (property.category == UTF8PROC_CATEGORY_SO || property.category == UTF8PROC_CATEGORY_SM) &&
                      width == 1;
  const bool uncertain = pictograph || regional || modifier || variation || symbol ||
                         property.category == UTF8PROC_CATEGORY_CO;
  return static_cast<uint8_t>((width & WidthMask) | (uncertain ? Uncertain : 0) | (pictograph ? Pictograph : 0) |
                              (regional ? RegionalIndicator : 0) | (modifier ? EmojiModifier : 0));
}

// The character's canonical decomposition when it is a letter and diacritical marks alone: the
// letter; otherwise the character itself (Hangul syllables, kana with their voicing marks and
// Indic letters with a nukta decompose into more than marks, and stay whole).
char32_t BaseOf(char32_t c) {
  utf8proc_int32_t parts[32];
  int boundary = 0;
  const utf8proc_ssize_t count =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 32, UTF8PROC_DECOMPOSE, &boundary);
  if (count <= 1) return c;
  for (utf8proc_ssize_t i = 1; i < count; ++i) {
    if (!IsDiacriticalMark(static_cast<char32_t>(parts[i]))) return c;
  }
  return static_cast<char32_t>(parts[0]);
}

// Unicode's simple case folding: the full folding where that is one character, else the lower
// case (which is what the simple folding gives where the full one takes more characters).
char32_t SimpleFoldOf(char32_t c) {
  utf8proc_int32_t parts[8];
  int boundary = 0;
  const utf8proc_ssize_t count =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 8, UTF8PROC_CASEFOLD, &boundary);
  if (count == 1) return static_cast<char32_t>(parts[0]);
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Lines of comma-separated values, a dozen to a line: in hexadecimal, or signed in decimal.
template <typename Values>
std::string ValueList(const Values& values) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto value = values[i];
    const std::string text = value < 0 ? std::to_string(value) : Hex(static_cast<uint64_t>(value));
    list += (i % 12 == 0 ? "\n    " : " ") + text + ",";
  }
  return list;
}

// The classes as ranges: each entry is the first code point of a range (bits 8 up) and its class
// (bits 0-7); a range runs to the next entry.
std::vector<uint32_t> ClassRanges() {
  std::vector<uint32_t> ranges;
  int previous = -1;
  for (char32_t c = 0; c <= LastCodePoint; ++c) {
    // An unassigned code point takes the class of the one before it, as the characters of its
    // block most likely will, and so adds no range; after a mark of no width it takes a column of
    // its own, so as never to join the character before it.
    if ((previous & WidthMask) != 0 && Property(c).category == UTF8PROC_CATEGORY_CN) continue;
    const uint8_t kind = IsSurrogate(c) ? 1 : ClassOf(c);
    if (kind == previous) continue;
    ranges.push_back(static_cast<uint32_t>(c) << 8 | kind);
    previous = kind;
  }
  return ranges;
}

// Case folding as runs: `count` code points from `first`, every `stride`th, each folding to
// itself plus `delta`.
struct FoldRun {
  char32_t first;
  int count;
  int stride;
  int32_t delta;
};

std::vector<FoldRun> FoldRuns() {
  std::vector<std::pair<char32_t, int32_t>> folds;
  for (char32_t c = 0; c <= LastCodePoint; ++c) {
    if (IsSurrogate(c)) continue;
    const char32_t folded = SimpleFoldOf(c);
    if (folded != c) folds.emplace_back(c, static_cast<int32_t>(folded) - static_cast<int32_t>(c));
  }
  std::vector<FoldRun> runs;
  for (std::size_t i = 0; i < folds.size();) {
    FoldRun run{folds[i].first, 1, 1, folds[i].second};
    if (i + 1 < folds.size() && folds[i + 1].second == run.delta) {
      const char32_t gap = folds[i + 1].first - run.first;
      if (gap <= 2) run.stride = static_cast<int>(gap);
    }
    std::size_t next = i + 1;
    while (next < folds.size() && folds[next].second == run.delta &&
           folds[next].first == run.first + static_cast<char32_t>(run.count * run.stride) && run.count < MaxFoldRun) {
      ++run.count;
      ++next;
    }
    runs.push_back(run);
    i = next;
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_unicode_tables OUTPUT.cpp\n");
    return 2;
  }
  const std::vector<uint32_t> ranges = ClassRanges();

  std::vector<uint16_t> baseCodes;
  std::vector<uint8_t> baseIndex;
  std::vector<uint16_t> baseLetters;
  std::map<char32_t, uint8_t> letterIndex;
  for (char32_t c = 0; c <= LastCodePoint; ++c) {
    if (IsSurrogate(c)) continue;
    const char32_t base = BaseOf(c);
    if (base == c) continue;
    if (c > 0xFFFF || base > 0xFFFF) {
      std::fprintf(stderr, "make_unicode_tables: U+%04X has its letter outside the BMP\n", static_cast<unsigned>(c));
      return 1;
    }
    auto [found, added] = letterIndex.try_emplace(base, static_cast<uint8_t>(baseLetters.size()));
    if (added) {
      if (baseLetters.size() == 256) {
        std::fprintf(stderr, "make_unicode_tables: more than 256 base letters\n");
        return 1;
      }
      baseLetters.push_back(static_cast<uint16_t>(base));
    }
    baseCodes.push_back(static_cast<uint16_t>(c));
    baseIndex.push_back(found->second);
  }

  std::vector<uint32_t> foldRuns;  // the first code point (bits 8 up), the count (bits 1-7), a step of 2 (bit 0)
  std::vector<int32_t> foldDelta;
  for (const FoldRun& run : FoldRuns()) {
    foldRuns.push_back(static_cast<uint32_t>(run.first) << 8 | static_cast<uint32_t>(run.count) << 1 |
                       (run.stride == 2 ? 1u : 0u));
    foldDelta.push_back(run.delta);
  }

  std::ofstream out(argv[1]);
  out << "// Made by tools/make_unicode_tables.cpp from the Unicode " << utf8proc_unicode_version()
      << " data of utf8proc " << utf8proc_version() << ". Not to be edited.\n"
      << "#include \"base/unicode_tables.hpp\"\n\n"
      << "namespace selfdoc::unicode_tables {\n\n"
      << "const uint32_t ClassRanges[] = {" << ValueList(ranges) << "\n};\n"
      << "const std::size_t ClassRangeCount = " << ranges.size() << ";\n\n"
      << "const uint16_t BaseCodes[] = {" << ValueList(baseCodes) << "\n};\n"
      << "const uint8_t BaseLetterIndex[] = {" << ValueList(baseIndex) << "\n};\n"
      << "const std::size_t BaseCodeCount = " << baseCodes.size() << ";\n"
      << "const uint16_t BaseLetters[] = {" << ValueList(baseLetters) << "\n};\n\n"
      << "const uint32_t FoldRuns[] = {" << ValueList(foldRuns) << "\n};\n"
      << "const int32_t FoldDelta[] = {" << ValueList(foldDelta) << "\n};\n"
      << "const std::size_t FoldRunCount = " << foldRuns.size() << ";\n\n"
      << "}  // namespace selfdoc::unicode_tables\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_unicode_tables: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
