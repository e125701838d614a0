// The Unicode tables, made at build time from the Unicode data of utf8proc
// (tools/make_unicode_tables.cpp): the viewer and the packer read the same ones. Use them through
// base/unicode.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selfdoc::unicode_tables {

// Every code point's class (base/unicode_classes.hpp), in ranges sorted by their first code
// point: entry i is that code point (bits 8 up) and the class (bits 0-7), up to the next entry.
extern const uint32_t ClassRanges[];
extern const std::size_t ClassRangeCount;

// The letters with diacritical marks, sorted (all in the Basic Multilingual Plane), and for each
// the index of its letter without them in BaseLetters.
extern const uint16_t BaseCodes[];
extern const uint8_t BaseLetterIndex[];
extern const std::size_t BaseCodeCount;
extern const uint16_t BaseLetters[];

// Simple case folding in runs, sorted by their first code point: each entry of FoldRuns is that
// code point (bits 8 up), how many code points the run holds (bits 1-7) and whether they are every
// second one (bit 0) or every one; each folds to itself plus the run's FoldDelta.
extern const uint32_t FoldRuns[];
extern const int32_t FoldDelta[];
extern const std::size_t FoldRunCount;

}  // namespace selfdoc::unicode_tables
