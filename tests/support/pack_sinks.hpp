// What the stages of the packer's input hand on, recorded for the tests: each line's text, and
// its pieces with the input position of each, pieces that follow one another merged so that the
// record does not depend on how the input was cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/stages.hpp"

namespace selfdoc::testing {

// A line as it went on: its text, and its pieces as "LINE:COLUMN text".
struct RecordedLine {
  std::string text;
  std::vector<std::string> pieces;
  std::string end;  // "LINE:COLUMN" of its line end
};

// Records a TextSink's lines (UTF-8 text, one column per character).
struct RecordedText : TextSink {
  void Text(std::string_view utf8, InputPosition at) override;
  void EndLine(InputPosition at) override;
  // The text of each line.
  std::vector<std::string> Texts() const;

  std::vector<RecordedLine> lines;
  RecordedLine current;
  InputPosition next{0, 0};  // where a piece that follows the last one starts
};

// Records a StoredSink's lines; a form is a piece of its own, "LINE:COLUMN =bytes", a tab
// "LINE:COLUMN tab" and the switch to UTF-8 "LINE:COLUMN UTF-8" (the text recorded before it
// left as it was).
struct RecordedStored : StoredSink {
  void AppendText(std::string_view stored, InputPosition at) override;
  void AppendForm(std::string_view stored, InputPosition at) override;
  void AppendTab(InputPosition at) override;
  void EndLine(InputPosition at) override;
  void UseUtf8(InputPosition at) override;
  std::vector<std::string> Texts() const;

  std::vector<RecordedLine> lines;
  RecordedLine current;
  InputPosition next{0, 0};
};

// Records the lines a document is given, those before a switch to UTF-8 made UTF-8 as the
// document's writer makes them.
struct RecordedLines : DocumentSink {
  void Line(std::string_view stored) override { lines.emplace_back(stored); }
  uint64_t UseUtf8() override;
  std::vector<std::string> lines;
};

// The UTF-8 text cut into pieces of about `size` bytes, none of them splitting a character.
std::vector<std::string_view> InPieces(std::string_view text, std::size_t size);

}  // namespace selfdoc::testing
