// Lines and limits: the stored text laid out in the document's lines. Tabs are expanded; with
// --wrap long lines are broken (LineWrapper), without it a line is refused past the longest a
// document holds, and the lines with text beyond what the viewer can scroll to are noted. Past
// the most lines or the most line data a document holds, the text is refused at the input line
// where that was reached. Columns are bytes in code page 437 and the shared width table's in
// UTF-8; the limits count bytes in both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/stages.hpp"
#include "pack/wrap.hpp"

namespace selfdoc {

constexpr int DefaultTabWidth = 8;
constexpr int DefaultWrapWidth = 80;

struct LayoutOptions {
  int tabWidth = DefaultTabWidth;  // tabs go to the next multiple of this column; 0 keeps them
  std::optional<int> wrapWidth;    // --wrap at this width
  bool laidOut = false;  // the lines are a laid-out page (Markdown), whose long lines are code or tables
};

// How many lines the viewer cannot show to their end, having text beyond LastViewableChar.
struct ReachReport {
  int lines = 0;
  std::vector<int> first;  // the input line numbers of the first SummarisedLines of them
  bool utf8 = false;       // the document is UTF-8, whose lines the viewer scrolls by columns
};

// How many line numbers the reach warning names.
constexpr int SummarisedLines = 5;

// The warning after a pack whose lines reach further than the viewer scrolls; empty for none.
std::string ReachWarning(const ReachReport& reach, std::string_view name, bool laidOut = false);

class Lines : public StoredSink, private LineSink {
 public:
  Lines(const LayoutOptions& options, DocumentSink& out, std::string_view name);

  void AppendText(std::string_view stored, InputPosition at) override;
  void AppendForm(std::string_view stored, InputPosition at) override;
  void AppendTab(InputPosition at) override;
  void EndLine(InputPosition at) override;
  // The line so far, the wrapper's text and the lines written become UTF-8, and the limits are
  // checked again: a text refused so is refused at `at`.
  void UseUtf8(InputPosition at) override;

  const ReachReport& Reach() const { return reach_; }

 private:
  void Start(InputPosition at);
  void Add(std::string_view stored, InputPosition at, bool onePerCharacter);
  int Columns(std::string_view stored) const;
  // The columns of the line so far: with --wrap counted as its pieces come, without it only
  // where a tab needs them, from where the count left off.
  int LineColumns();
  void NoteReach();
  void Line(std::string_view stored) override;

  const LayoutOptions options_;
  DocumentSink& out_;
  std::string_view name_;
  std::optional<LineWrapper> wrapper_;
  bool utf8_ = false;  // the text is stored as UTF-8
  std::string line_;  // the line so far, without --wrap
  int column_ = 0;    // the columns of the line so far (before it is wrapped), of line_ up to counted_
  std::size_t counted_ = 0;
  bool lineStarted_ = false;
  InputPosition lineAt_;  // where the line's first character stands
  int lineCount_ = 0;
  uint64_t dataSize_ = 0;  // the stored lines' bytes so far, each line's end included
  ReachReport reach_;
};

}  // namespace selfdoc
