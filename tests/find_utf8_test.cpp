// The search in UTF-8 documents against a plain one (each line decoded from its start, folded
// and compared character by character), on random lines of many scripts, marks, emoji, bytes that
// are not UTF-8 and long lines; and the cases a reader checks by eye.
#include "base/find_utf8.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/find_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The plain search: every character boundary of every line tried in turn.
TextMatch ReferenceFind(const std::string& text, std::size_t start, const std::u32string& pattern) {
  struct Folded {
    std::size_t offset, length;
    char32_t folded;
  };
  if (pattern.empty()) return {NotFound, 0};
  std::vector<Folded> line;
  const auto search = [&]() -> TextMatch {
    for (std::size_t first = 0; first < line.size(); ++first) {
      if (line[first].offset < start || line[first].folded == DroppedBySearch) continue;
      std::size_t matched = 0, at = first;
      for (; at < line.size() && matched < pattern.size(); ++at) {
        if (line[at].folded == DroppedBySearch) continue;
        if (line[at].folded != pattern[matched]) break;
        ++matched;
      }
      if (matched < pattern.size()) continue;
      while (at < line.size() && line[at].folded == DroppedBySearch) ++at;
      const std::size_t end = at < line.size() ? line[at].offset : line.back().offset + line.back().length;
      return {line[first].offset, end - line[first].offset};
    }
    return {NotFound, 0};
  };
  for (std::size_t at = 0; at <= text.size();) {
    if (at == text.size() || text[at] == '\0') {
      if (const TextMatch match = search(); match.offset != NotFound) return match;
      line.clear();
      ++at;
      continue;
    }
    const Utf8Char decoded = DecodeUtf8(Bytes(text).subspan(at));
    const char32_t codePoint = decoded.status == Utf8Char::Status::Valid ? decoded.codePoint : ReplacementCharacter;
    line.push_back({at, decoded.length, SearchFold(codePoint)});
    at += decoded.length;
  }
  return {NotFound, 0};
}

TextMatch Find(const std::string& text, std::size_t start, std::string_view pattern) {
  return FindFoldedUtf8(Bytes(text).data(), text.size(), start, FoldForSearch(pattern));
}

TEST(FindFoldedUtf8, FoldsCaseAndDiacriticsAsReadersExpect) {
  const struct {
    const char* pattern;
    std::string text;
    std::size_t offset;  // NotFound: no match
  } cases[] = {
      {"ПРИВЕТ", "скажи привет миру", 11},
      {"ΣΟΦΊΑ", "η σοφία", 3},
      {"cafe", "Le CAFÉ noir", 3},
      {"cafe", "le cafe\xCC\x81!", 3},
      {"café", "CAFE", 0},
      {"が", "かきくけこ", NotFound},
      {"か", "がか", 3},
      {"ς", "ΣΟΦΟΣ", 0},
      {"tieng viet", "Tiếng Việt", 0},
      {"5€", "costs 5€", 6},
      {"中文", "学中文", 3},
      {"ab", std::string("a\0b", 3), NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Find(c.text, 0, c.pattern).offset, c.offset);
  }
  const TextMatch accented = Find("le cafe\xCC\x81!", 0, "cafe");
  EXPECT_EQ(accented.length, 6u) << "the mark after the last letter belongs to the match";
}

// Random lines, of mixed scripts and of ASCII with a character of another now and then (where a
// match of ASCII is tested byte for byte); patterns taken from the text (folded, so they match)
// and made up.
TEST(FindFoldedUtf8, FindsWhatThePlainSearchFinds) {
  const std::vector<std::string> mixed = {
      "a", "e", "E", "t", "h", " ", "é", "É", "e\xCC\x81", "\xCC\x81", "ế", "п", "П", "й", "и", "σ", "ς", "Σ", "ά",
      "中", "が", "か", "😀", "👍🏽", "\xFF", "\x80", "\xE4\xB8", "\xF0\x9F", "\0", "z", "Z", "ß", "K", "İ", "i"};
  const std::vector<std::string> mostlyAscii = {"a", "e", "E", "t", "T", "h", " ", "a", "e", "t", "h", " ", "-", "\0",
                                                "a", "e", "t", "h", " ", "s", "S", "é", "K"};
  std::mt19937 random(7);
  for (int round = 0; round < 800; ++round) {
    const std::vector<std::string>& pieces = round % 2 == 0 ? mixed : mostlyAscii;
    std::string text;
    const int length = static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    if (round % 10 == 0) text.insert(0, std::string(1000, 'x'));  // past the vector loop's first blocks
    std::vector<std::u32string> patterns;
    for (int p = 0; p < 6; ++p) {
      std::string source;
      for (int i = 1 + static_cast<int>(random() % 4); i > 0; --i) source += pieces[random() % pieces.size()];
      patterns.push_back(FoldForSearch(source));
    }
    if (!text.empty()) {
      const std::size_t from = random() % text.size();
      patterns.push_back(FoldForSearch(text.substr(from, 1 + random() % 40)));
    }
    for (const std::u32string& pattern : patterns) {
      for (std::size_t start : {std::size_t{0}, text.size() / 3, text.size() / 2}) {
        const TextMatch expected = ReferenceFind(text, start, pattern);
        const TextMatch found = FindFoldedUtf8(Bytes(text).data(), text.size(), start, pattern);
        ASSERT_EQ(found.offset, expected.offset) << "round " << round << " start " << start;
        if (expected.offset != NotFound) {
          ASSERT_EQ(found.length, expected.length) << "round " << round;
        }
      }
    }
  }
}

}  // namespace
}  // namespace selfdoc
