#include "pack/lines.hpp"

#include "pack/messages.hpp"
#include "base/limits.hpp"
#include "base/strings.hpp"

namespace selfdoc {
namespace {

// What makes lines shorter: --wrap, where the lines are not a laid-out page already.
std::string LongLineHint(bool laidOut) {
  return laidOut ? ": code or a table, which are not wrapped" : "; --wrap breaks long lines";
}

std::string LineTooLong(bool laidOut) {
  return "line longer than " + GroupedNumber(limits::MaxLineLength) + " characters" + LongLineHint(laidOut);
}

// Where the text goes past the most that a document holds.
std::string TooManyLines() {
  return "more than " + GroupedNumber(limits::MaxLineCount) +
         " stored lines (counted after wrapping and page breaks), the most a document holds; split the text";
}

std::string TooMuchData() {
  return "more than " + GroupedNumber(limits::MaxDataSize) +
         " bytes of stored lines (each line's characters and its end), the most a document holds; split the text";
}

}  // namespace

std::string ReachWarning(const ReachReport& reach, std::string_view name, bool laidOut) {
  if (reach.lines == 0) return "";
  std::vector<std::string> numbers;
  for (const int line : reach.first) numbers.push_back(std::to_string(line));
  return std::string(name) + ": " + Counted(reach.lines, "line") + (reach.lines == 1 ? " has" : " have") +
         " text beyond character " + std::to_string(limits::LastViewableChar) +
         ", further than the viewer scrolls (" + (reach.lines == 1 ? "line " : "lines ") +
         ListWithMore(numbers, reach.lines) + ")" + LongLineHint(laidOut);
}

Lines::Lines(const LayoutOptions& options, LineSink& out, std::string_view name)
    : options_(options), out_(out), name_(name) {
  if (options.wrapWidth) wrapper_.emplace(*options.wrapWidth, static_cast<LineSink&>(*this));
}

void Lines::AppendText(std::string_view stored, InputPosition at) {
  Start(at);
  Add(stored, at, true);
}

void Lines::AppendForm(std::string_view stored, InputPosition at) {
  Start(at);
  Add(stored, at, false);
}

// To the next tab stop of the line as stored, before it is wrapped.
void Lines::AppendTab(InputPosition at) {
  Start(at);
  if (options_.tabWidth == 0) {
    Add("\t", at, false);
  } else {
    Add(std::string(static_cast<std::size_t>(options_.tabWidth - column_ % options_.tabWidth), ' '), at, false);
  }
}

void Lines::EndLine(InputPosition at) {
  if (!lineStarted_) lineAt_ = at;
  if (wrapper_) {
    wrapper_->EndLine();
  } else {
    NoteReach();
    Line(line_);
    line_.clear();
  }
  column_ = 0;
  lineStarted_ = false;
}

void Lines::Start(InputPosition at) {
  if (lineStarted_) return;
  lineAt_ = at;
  lineStarted_ = true;
}

void Lines::Add(std::string_view stored, InputPosition at, bool onePerCharacter) {
  if (wrapper_) {
    wrapper_->Append(stored);
  } else {
    const std::size_t room = static_cast<std::size_t>(limits::MaxLineLength) - line_.size();
    if (stored.size() > room) {
      if (onePerCharacter) at.column += static_cast<int>(room);
      RefuseAt(name_, at, LineTooLong(options_.laidOut));
    }
    line_ += stored;
  }
  column_ += static_cast<int>(stored.size());
}

void Lines::NoteReach() {
  if (line_.find_first_not_of(' ', static_cast<std::size_t>(limits::LastViewableChar)) == std::string::npos) return;
  ++reach_.lines;
  if (static_cast<int>(reach_.first.size()) < SummarisedLines) reach_.first.push_back(lineAt_.line);
}

// One stored line, counted against the most lines and the most data a document holds.
void Lines::Line(std::string_view stored) {
  if (lineCount_ == limits::MaxLineCount) RefuseAt(name_, lineAt_, TooManyLines());
  if (stored.size() + 1 > static_cast<std::size_t>(limits::MaxDataSize) - dataSize_) RefuseAt(name_, lineAt_, TooMuchData());
  ++lineCount_;
  dataSize_ += stored.size() + 1;
  out_.Line(stored);
}

}  // namespace selfdoc
