// The documents the benchmarks run on: 16,382 lines (the most a document holds) of mixed-case words,
// every line exactly as wide as asked, numbered so that a run can tell which lines are on screen,
// and never holding the search word in any letter case.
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
// its number, five digits and a blank ("00001 ...").
std::vector<std::string> BenchLines(int width);

// The file name of that document's text in a folder: "lines80.txt", "lines1000.txt".
std::string BenchTextName(int width);
// Writes the text of the document of `width` (LF after each line) into `folder`, a line at a
// time; false when it cannot.
bool WriteBenchText(const std::string& folder, int width);

}  // namespace selfdoc::bench
