/*
 * Turns text into a one-byte colour attribute and back: foreground in the low four bits,
 * background in the next three, blinking in the top one. ParseAttr lowers the case first, tries
 * the text as hexadecimal, and only then splits it into words for the colour names. The parsing
 * helpers therefore compare with lower-case text alone, and a nullopt from the last of them is the
 * caller's answer.
 */
#include "pack/attributes.hpp"

#include <array>
#include <cctype>
#include <sstream>
#include <vector>

namespace selfdoc {
namespace {

// The PC colours in attribute order; the first eight can be backgrounds.
constexpr std::array<std::string_view, 16> ColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};
constexpr uint8_t LightGrey = 7;
constexpr uint8_t BlinkBit = 0x80;

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string WithoutBlanks(std::string_view text) {
  std::string joined;
  for (char c : text) {
    if (c != ' ') joined.push_back(c);
  }
  return joined;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "1e" or "0x1e" (already lower case): one or two hexadecimal digits.
std::optional<uint8_t> ParseHex(std::string_view text) {
  if (text.starts_with("0x")) text.remove_prefix(2);
  // A bare "0x" is empty by now and refused. Two digits at most keep the value within a byte, and
  // no colour name is short enough to be taken for hexadecimal.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

// The colour a phrase of lower-case words names: "light grey", "lightgrey", "light gray", "grey".
std::optional<uint8_t> ParseColour(std::string phrase) {
  if (const std::size_t gray = phrase.find("gray"); gray != std::string::npos)
    phrase.replace(gray, 4, "grey");
  // Plain grey is not in the table; it stands for light grey.
  if (phrase == "grey") return LightGrey;
  for (std::size_t i = 0; i < ColourNames.size(); ++i) {
    // The index is the colour's number: "lightblue" matches entry 9 with its blank removed.
    if (phrase == ColourNames[i] || phrase == WithoutBlanks(ColourNames[i])) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

std::string JoinWords(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string phrase;
  for (std::size_t i = from; i < to; ++i) phrase += (phrase.empty() ? "" : " ") + words[i];
  return phrase;
}

std::optional<uint8_t> ParseColourWords(const std::vector<std::string>& words) {
  std::size_t first = 0;
  const bool blinking = !words.empty() && words[0] == "blinking";
  if (blinking) first = 1;
  std::size_t on = first;
  while (on < words.size() && words[on] != "on") ++on;

  // With no words before "on" the phrase is empty, matches no colour and is refused; so is an
  // empty phrase after "on".
  const std::optional<uint8_t> foreground = ParseColour(JoinWords(words, first, on));
  if (!foreground) return std::nullopt;
  uint8_t background = 0;
  if (on < words.size()) {
    const std::optional<uint8_t> named = ParseColour(JoinWords(words, on + 1, words.size()));
    // The background has three bits; colour 8 shifted by four would set the blink bit instead.
    if (!named || *named > LightGrey) return std::nullopt;
    background = *named;
  }
  // "blinking white on red" is 0x80, 4 shifted to 0x40, and 15: 0xCF.
  return static_cast<uint8_t>((blinking ? BlinkBit : 0) | background << 4 | *foreground);
}

}  // namespace

std::optional<uint8_t> ParseAttr(std::string_view text) {
  const std::string lower = Lowercase(text);
  if (const std::optional<uint8_t> byte = ParseHex(lower)) return byte;
  std::istringstream stream(lower);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return ParseColourWords(words);
}

std::string DescribeAttr(uint8_t attr) {
  // The blink bit is told here and masked out of the background below, so 0xCF reads "blinking
  // white on red" again.
  std::string words = (attr & BlinkBit) ? "blinking " : "";
  return words + std::string(ColourNames[attr & 0x0F]) + " on " +
         std::string(ColourNames[(attr >> 4) & 0x07]);
}

}  // namespace selfdoc
