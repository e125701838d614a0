// The documents the benchmarks run on: 16,382 lines (the most an old-form document holds) of
// mixed-case words, or as many as asked, every line exactly as wide as asked, numbered so that a run
// can tell which lines are on screen, and never holding the search word in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::bench {

constexpr int BenchLineCount = 16382;
constexpr int NarrowWidth = 80;
constexpr int WideWidth = 1000;
// The longest line the format holds: the largest document, about 1.07 GB.
constexpr int LargestWidth = 65534;
// What the search benchmarks look for; no line holds it.
constexpr std::string_view MissingWord = "lanterns";

// The lines of the benchmark document whose lines are `width` characters wide. Line i begins with
// its number, of five digits or as many as the last line's number has, and a blank ("00001 ...").
std::vector<std::string> BenchLines(int width);

// Lines of UTF-8 text for the search over every script: 16,382 of about 1,000 bytes, words of
// English with accented letters among them (café, naïve), or of Russian; neither holds its missing
// word in any letter case or with any diacritics.
enum class Utf8Text { EnglishWithAccents, Russian };
std::vector<std::string> Utf8BenchLines(Utf8Text text);
constexpr std::string_view MissingRussianWord = "фонарики";

// The file name of the text of `lineCount` lines of `width` in a folder: "lines80.txt",
// "lines1000.txt" for BenchLineCount lines, "lines80x13254251.txt" for others.
std::string BenchTextName(int width, int lineCount = BenchLineCount);
// Writes that text (LF after each line) into `folder`, a line at a time; false when it cannot.
bool WriteBenchText(const std::string& folder, int width, int lineCount = BenchLineCount);

}  // namespace selfdoc::bench
