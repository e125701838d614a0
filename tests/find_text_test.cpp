// FindFolded and FindNext against a plain fold-and-compare search, on random documents with
// accented letters, mixed case and long lines, and at the edges of the vector loops; FindByte at
// the edges of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "headless_ports.hpp"
#include "base/find_text.hpp"
#include "base/fold.hpp"
#include "viewer/command_table.hpp"
#include "viewer/session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc {
namespace {

using Bytes = std::vector<uint8_t>;

// FindFolded on a copy of `text` in a block of exactly its size, so that a sanitizer build
// reports any read outside it.
std::size_t Find(const Bytes& text, std::size_t start, std::string_view pattern) {
  const auto block = std::make_unique<uint8_t[]>(std::max<std::size_t>(text.size(), 1));
  std::copy(text.begin(), text.end(), block.get());
  return FindFolded(block.get(), text.size(), start, pattern);
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Random text: mostly lower-case letters and blanks, with capitals, the accented letters of
// 0x80-0xA5, other bytes above 0x7F, digits and NULs between lines; now and then a line of
// several KiB.
class RandomText {
 public:
  explicit RandomText(uint32_t seed) : random_(seed) {}

  uint8_t Byte() {
    const uint32_t kind = Below(100);
    if (kind < 55) return static_cast<uint8_t>('a' + Below(26));
    if (kind < 68) return ' ';
    if (kind < 78) return static_cast<uint8_t>('A' + Below(26));
    if (kind < 90) return static_cast<uint8_t>(0x80 + Below(0x26));
    if (kind < 94) return static_cast<uint8_t>(0xA6 + Below(0x5A));
    if (kind < 97) return static_cast<uint8_t>('0' + Below(10));
    return static_cast<uint8_t>(1 + Below(31));
  }

  Bytes Document(std::size_t size) {
    Bytes text;
    while (text.size() < size) {
      const std::size_t line = Below(10) == 0 ? 4000 + Below(8000) : Below(120);
      for (std::size_t i = 0; i < line && text.size() < size; ++i) text.push_back(Byte());
      if (text.size() < size) text.push_back(0);
    }
    return text;
  }

  // A piece of the text, folded, with now and then a byte changed: to another case or accent of
  // the same letter (the same pattern), to a NUL, to a byte that folds to something else, or to
  // a byte that is not folded at all (never found).
  std::string Pattern(const Bytes& text) {
    const std::size_t length = 1 + (Below(8) == 0 ? Below(300) : Below(12));
    const std::size_t from = text.empty() ? 0 : Below(static_cast<uint32_t>(text.size()));
    std::string pattern;
    for (std::size_t i = from; i < text.size() && pattern.size() < length; ++i) {
      pattern += static_cast<char>(FoldByte(text[i]));
    }
    while (pattern.size() < length && Below(2) == 0) pattern += static_cast<char>(FoldByte(Byte()));
    const uint32_t changes = Below(4) == 0 ? 1 + Below(2) : 0;
    for (uint32_t c = 0; c < changes && !pattern.empty(); ++c) {
      char& byte = pattern[Below(static_cast<uint32_t>(pattern.size()))];
      const uint32_t kind = Below(4);
      if (kind == 0) byte = 0;
      if (kind == 1) byte = static_cast<char>(FoldByte(Byte()));
      if (kind == 2) byte = static_cast<char>(Byte());
      if (kind == 3) byte = static_cast<char>(FoldByte(static_cast<uint8_t>(byte ^ 0x20)));
    }
    return pattern;
  }

  uint32_t Below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random_); }

 private:
  std::mt19937 random_;
};

TEST(FindFolded, AgreesWithFoldAndCompareOnRandomDocuments) {
  RandomText random(15);
  for (int document = 0; document < 400; ++document) {
    const std::size_t size = document < 200 ? random.Below(300) : random.Below(40000);
    const Bytes text = random.Document(size);
    for (int search = 0; search < 12; ++search) {
      const std::string pattern = random.Pattern(text);
      const std::size_t start = random.Below(static_cast<uint32_t>(text.size()) + 2);
      ASSERT_EQ(Find(text, start, pattern), testing::ReferenceFind(text, start, pattern))
          << "document " << document << " size " << size << " start " << start << " pattern length " << pattern.size();
    }
  }
}

TEST(FindFolded, EveryPlaceUpToTheLastByteInTextsOfEverySize) {
  // A pattern whose bytes the blanks around it never match, at every place of texts of up to
  // 200 bytes: the vector loops, their last whole block and the bytes after it. And all of the
  // pattern but its last byte at the text's end, for the check of a place to stop there (EEQE
  // leaves its last byte untested until then).
  for (const std::string_view pattern : {"Q", "QZ", "QUARTZ", "Q\x8E\x99Z", "EEQE"}) {
    for (std::size_t size = pattern.size(); size <= 200; ++size) {
      for (std::size_t place = 0; place + pattern.size() <= size; ++place) {
        Bytes text(size, ' ');
        std::copy(pattern.begin(), pattern.end(), text.begin() + static_cast<std::ptrdiff_t>(place));
        ASSERT_EQ(Find(text, 0, pattern), place) << pattern << " in " << size << " at " << place;
        ASSERT_EQ(Find(text, place + 1, pattern), NotFound) << pattern << " in " << size << " at " << place;
      }
      Bytes cut(size, ' ');
      std::copy(pattern.begin(), pattern.end() - 1, cut.end() - static_cast<std::ptrdiff_t>(pattern.size() - 1));
      ASSERT_EQ(Find(cut, 0, pattern), NotFound) << pattern << " cut at the end of " << size;
    }
  }
}

TEST(FindFolded, EachByteFindsExactlyTheBytesThatFoldToIt) {
  // One byte of each value among '#', far enough in for the vector loops to test it.
  for (int wanted = 1; wanted < 256; ++wanted) {
    if (wanted == '#') continue;
    const std::string pattern(1, static_cast<char>(FoldByte(static_cast<uint8_t>(wanted))));
    const std::string longer = pattern + "#";
    for (int present = 1; present < 256; ++present) {
      Bytes text(100, '#');
      text[70] = static_cast<uint8_t>(present);
      const bool folds = FoldByte(static_cast<uint8_t>(present)) == static_cast<uint8_t>(pattern[0]);
      ASSERT_EQ(Find(text, 0, pattern), folds ? 70 : NotFound) << wanted << " " << present;
      ASSERT_EQ(Find(text, 0, longer), folds ? 70 : NotFound) << wanted << " " << present;
    }
  }
}

TEST(FindFolded, NeverAcrossANulNorAnEmptyOrUnfoldedPattern) {
  struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    std::size_t start;
    std::size_t found;
  };
  const std::string padding(80, '.');
  const Case cases[] = {
      {"across a NUL", padding + std::string("AB\0CD", 5) + padding, "ABCD", 0, NotFound},
      {"a pattern with a NUL", padding + std::string("AB\0CD", 5) + padding, std::string("AB\0CD", 5), 0, NotFound},
      {"after a NUL", padding + std::string("ab\0abcd", 7) + padding, "ABCD", 0, 83},
      {"empty pattern", padding, "", 0, NotFound},
      {"unfolded pattern", padding + "abc" + padding, "abc", 0, NotFound},
      {"accented pattern byte", padding + "\x82t\x82" + padding, "\x82T\x82", 0, NotFound},
      {"folded accented pattern", padding + "\x82t\x8A" + padding, "ETE", 0, 80},
      {"start past the match", padding + "ete" + padding, "ETE", 81, NotFound},
      {"start past the end", "ete", "ETE", 4, NotFound},
      {"pattern longer than the text", "ete", "ETES", 0, NotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(ToBytes(c.text), c.start, c.pattern), c.found) << c.name;
}

TEST(FindByte, FirstOfItsBytesAtEveryPlaceOfTextsOfEverySizeAndStart) {
  // Texts of up to 300 bytes (the four-vector blocks, the single vectors and the last one that ends
  // at the text's end) at each alignment of their start, with the byte also right before and right
  // behind them, where it must not count.
  constexpr std::size_t MaxSize = 300, Alignments = 32;
  alignas(64) uint8_t buffer[1 + Alignments + MaxSize + 1];
  for (std::size_t shift = 1; shift <= Alignments; ++shift) {
    for (std::size_t size = 0; size <= MaxSize; ++size) {
      std::fill(std::begin(buffer), std::end(buffer), 'x');
      uint8_t* const text = buffer + shift;
      text[-1] = 0;
      text[size] = 0;
      ASSERT_EQ(FindByte(text, size, 0), NotFound) << "size " << size << " shift " << shift;
      for (std::size_t place = size; place-- > 0;) {
        text[place] = 0;  // and the ones after it
        ASSERT_EQ(FindByte(text, size, 0), place) << "size " << size << " shift " << shift;
      }
    }
  }
}

// FindNext against the search line by line: each line folded to its NUL, its first match taken
// when its column fits FoundCol, up to line LineCount.
struct Result {
  int foundLine;
  int foundCol;
  bool operator==(const Result&) const = default;
};

// A session on a 25 x 80 screen whose document is the data given.
struct SearchSession {
  SearchSession(const Bytes& text, int lines) : data(text), lineCount(lines) {
    session.document = testing::DocumentOf(data, lineCount);
  }

  Result FindNextFrom(int foundLine, const std::string& pattern) {
    session.search.SearchText = pattern;
    session.search.FoundLine = foundLine;
    session.search.FoundCol = 0;
    FindNext(session);
    return {session.search.FoundLine, session.search.FoundCol};
  }
  Result Reference(int foundLine, const std::string& pattern) const {
    const auto [line, col] = testing::ReferenceFindNext(data, lineCount, foundLine, pattern);
    return {line, col};
  }

  Bytes data;
  int lineCount;
  HeadlessSession headless;
  Session& session = headless.session;
};

TEST(FindNext, AgreesWithTheLineByLineSearch) {
  RandomText random(1515);
  for (int document = 0; document < 150; ++document) {
    Bytes data = random.Document(1 + random.Below(30000));
    const auto lines = static_cast<int>(std::count(data.begin(), data.end(), 0) + (data.back() != 0));
    // Mostly the count the data holds; some documents count fewer lines or more than it holds.
    const uint32_t kind = random.Below(6);
    const int lineCount = kind == 0   ? static_cast<int>(random.Below(lines + 1))
                          : kind == 1 ? lines + static_cast<int>(random.Below(5))
                                      : lines;
    SearchSession searching(data, lineCount);
    for (int search = 0; search < 10; ++search) {
      const std::string pattern = random.Pattern(data);
      const auto from = static_cast<int>(random.Below(lineCount + 2));
      // Each search goes on from the match before, as Again does.
      Result expected = searching.Reference(from, pattern);
      Result got = searching.FindNextFrom(from, pattern);
      for (int again = 0; again < 3 && got == expected && got.foundCol != NoMatch; ++again) {
        expected = searching.Reference(got.foundLine, pattern);
        got = searching.FindNextFrom(got.foundLine, pattern);
      }
      ASSERT_EQ(got, expected) << "document " << document << " from line " << from << " pattern length " << pattern.size();
    }
  }
}

TEST(FindNext, ColumnsBeyondFoundColGoOnWithTheNextLine) {
  // Line 1 runs past the 65,535 bytes a line may have: line 2 is its rest, from byte 65,535.
  struct Case {
    const char* name;
    std::vector<std::size_t> places;  // of "NEEDLE" in line 1
    Result found;
  };
  const Case cases[] = {
      {"last column that fits", {65532}, {1, 65533}},
      {"first that does not: lost, as it begins before line 2", {65534}, {3, 1}},
      {"in the rest: line 2", {66000}, {2, 66000 - 65535 + 1}},
      {"too far right, then in the rest", {65534, 70000}, {2, 70000 - 65535 + 1}},
  };
  for (const Case& c : cases) {
    std::string text(80000, 'x');
    for (const std::size_t place : c.places) text.replace(place, 6, "needle");
    text += std::string("\0needle\0", 8);
    SearchSession searching(ToBytes(text), 3);
    EXPECT_EQ(searching.FindNextFrom(0, "NEEDLE"), c.found) << c.name;
    EXPECT_EQ(searching.Reference(0, "NEEDLE"), c.found) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
