#include "pack_sinks.hpp"

#include <algorithm>

#include "pack/stored_text.hpp"

namespace selfdoc::testing {
namespace {

int CharacterCount(std::string_view utf8) {
  int count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of "é" count once.
  for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// Adds a piece, merged with the last one where it follows it.
void AddPiece(RecordedLine& line, InputPosition& next, std::string_view text, InputPosition at, int columns,
              bool mergeable) {
  line.text += text;
  // "ab" at 1:1 followed by "c" at 1:3 becomes the single entry "1:1 abc".
  if (mergeable && !line.pieces.empty() && at == next) {
    line.pieces.back() += text;
  } else {
    line.pieces.push_back(PositionText(at) + " " + std::string(text));
  }
  next = mergeable ? InputPosition{at.line, at.column + columns} : InputPosition{0, 0};
}

template <typename Recorded>
void EndRecordedLine(Recorded& recorded, InputPosition at) {
  recorded.current.end = PositionText(at);
  recorded.lines.push_back(std::move(recorded.current));
  recorded.current = {};
  recorded.next = {0, 0};
}

template <typename Recorded>
std::vector<std::string> TextsOf(const Recorded& recorded) {
  std::vector<std::string> texts;
  for (const RecordedLine& line : recorded.lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

void RecordedText::Text(std::string_view utf8, InputPosition at) {
  AddPiece(current, next, utf8, at, CharacterCount(utf8), true);
}

void RecordedText::EndLine(InputPosition at) { EndRecordedLine(*this, at); }

std::vector<std::string> RecordedText::Texts() const { return TextsOf(*this); }

void RecordedStored::AppendText(std::string_view stored, InputPosition at) {
  AddPiece(current, next, stored, at, static_cast<int>(stored.size()), true);
}

void RecordedStored::AppendForm(std::string_view stored, InputPosition at) {
  AddPiece(current, next, "=" + std::string(stored), at, 0, false);
  // The mark sits just before the stored bytes: with "ab" and then "=xy" the text has 5 bytes, and
  // 5 - 2 - 1 is index 2.
  current.text.erase(current.text.size() - stored.size() - 1, 1);  // the text without the mark
}

void RecordedStored::AppendTab(InputPosition at) {
  current.pieces.push_back(PositionText(at) + " tab");
  current.text += '\t';
  next = {0, 0};
}

void RecordedStored::EndLine(InputPosition at) { EndRecordedLine(*this, at); }

void RecordedStored::UseUtf8(InputPosition at) {
  current.pieces.push_back(PositionText(at) + " UTF-8");
  next = {0, 0};
}

uint64_t RecordedLines::UseUtf8() {
  uint64_t size = 0;
  for (std::string& line : lines) {
    line = Cp437AsUtf8(line);
    size += line.size() + 1;
  }
  return size;
}

std::vector<std::string> RecordedStored::Texts() const { return TextsOf(*this); }

std::vector<std::string_view> InPieces(std::string_view text, std::size_t size) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < text.size();) {
    // The size must be at least 1 for the loop to advance. "aé" cut at 2 would split the é, so the
    // piece grows to 3 bytes.
    std::size_t end = std::min(at + size, text.size());
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

}  // namespace selfdoc::testing
