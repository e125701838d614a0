#include "bench_documents.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace selfdoc::bench {
namespace {

// Words with the search word's near misses among them ("lantern", "lane", "terns" ...), so that a
// search has partial matches to reject and not only letters it never sees.
constexpr std::array<std::string_view, 40> Words = {
    "the",    "quick", "brown",   "fox",     "jumps",   "over",   "lazy",    "dog",
    "lantern", "lane",  "terns",   "land",    "antler",  "north",  "river",   "stone",
    "window", "paper", "garden",  "letter",  "silver",  "market", "harbour", "engine",
    "orange", "winter", "kettle", "pattern", "lantana", "signal", "bridge",  "copper",
    "velvet", "meadow", "anchor", "tunnel",  "ladder",  "saturn", "lattice", "nest"};

constexpr std::array<std::string_view, 12> AccentedWords = {"café",  "naïve", "résumé",  "façade", "élan",  "déjà",
                                                            "crème", "über",  "señor",   "Ångström", "piñata", "rôle"};

// Russian words, with near misses of the missing word ("фонарь", "фонтан") among them.
constexpr std::array<std::string_view, 32> RussianWords = {
    "и",      "в",       "не",      "на",     "что",      "стандартный", "вывод",  "слияние",
    "файл",   "печатает", "фонарь", "фонтан", "река",     "камень",      "окно",   "бумага",
    "сад",    "письмо",  "серебро", "рынок",  "гавань",   "двигатель",   "зима",   "чайник",
    "узор",   "сигнал",  "мост",    "медь",   "бархат",   "луг",         "Якорь",  "ЁЛКА"};

// A small linear congruential generator: the same text on every machine and every run.
class Sequence {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33);
  }

 private:
  uint64_t state_ = 20240229;
};

// Most words lower case, some capitalised, a few in capitals.
std::string MixedCase(std::string_view word, uint32_t pick) {
  std::string text(word);
  if (pick % 10 >= 9) {
    for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
  } else if (pick % 10 >= 6) {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

std::string NumberedLine(int number, int digits, std::size_t width, Sequence& sequence) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%0*d ", digits, number);
  std::string line = prefix;
  while (line.size() < width) {
    const uint32_t pick = sequence.Next();
    line += MixedCase(Words[pick % Words.size()], pick / static_cast<uint32_t>(Words.size()));
    line += ' ';
  }
  line.resize(width);
  return line;
}

// Hands each of the `lineCount` lines of `width` to `take`, in order.
template <typename Take>
void MakeLines(int width, int lineCount, Take take) {
  Sequence sequence;
  const int digits = std::max(5, static_cast<int>(std::to_string(lineCount).size()));
  for (int number = 1; number <= lineCount; ++number) {
    take(NumberedLine(number, digits, static_cast<std::size_t>(width), sequence));
  }
}

// Words of the text until the line holds about `width` bytes, each whole.
template <std::size_t Count>
std::string WordsLine(const std::array<std::string_view, Count>& words, std::size_t width, Sequence& sequence) {
  std::string line;
  while (line.size() < width) {
    line += words[sequence.Next() % Count];
    line += ' ';
  }
  return line;
}

}  // namespace

std::vector<std::string> Utf8BenchLines(Utf8Text text) {
  constexpr std::size_t Width = WideWidth;
  Sequence sequence;
  std::vector<std::string> lines;
  lines.reserve(BenchLineCount);
  for (int number = 0; number < BenchLineCount; ++number) {
    if (text == Utf8Text::Russian) {
      lines.push_back(WordsLine(RussianWords, Width, sequence));
      continue;
    }
    // English with an accented word about every 500 bytes, which is more than English prose has.
    std::string line;
    while (line.size() < Width) {
      line += WordsLine(Words, 500, sequence) + std::string(AccentedWords[sequence.Next() % AccentedWords.size()]) + ' ';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> BenchLines(int width) {
  std::vector<std::string> lines;
  lines.reserve(BenchLineCount);
  MakeLines(width, BenchLineCount, [&](std::string line) { lines.push_back(std::move(line)); });
  return lines;
}

std::string BenchTextName(int width, int lineCount) {
  const std::string count = lineCount == BenchLineCount ? "" : "x" + std::to_string(lineCount);
  return "lines" + std::to_string(width) + count + ".txt";
}

bool WriteBenchText(const std::string& folder, int width, int lineCount) {
  std::ofstream out(folder + "/" + BenchTextName(width, lineCount), std::ios::binary);
  MakeLines(width, lineCount, [&](const std::string& line) { out << line << '\n'; });
  return static_cast<bool>(out);
}

}  // namespace selfdoc::bench
