#include "pack/lines.hpp"

#include "base/limits.hpp"
#include "base/strings.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "pack/messages.hpp"
#include "pack/pack_error.hpp"
#include "pack/stored_text.hpp"

namespace selfdoc {
namespace {

// What makes lines shorter: --wrap, where the lines are not a laid-out page already.
std::string LongLineHint(bool laidOut) {
  return laidOut ? ": code or a table, which are not wrapped" : "; --wrap breaks long lines";
}

// A line holds MaxLineLength bytes: in code page 437 as many characters.
std::string LineTooLong(bool laidOut, bool utf8) {
  return "line longer than " + GroupedNumber(limits::MaxLineLength) + (utf8 ? " bytes of UTF-8" : " characters") +
         LongLineHint(laidOut);
}

// How many characters of `stored` come before the one that byte `bytes` is part of (in code page
// 437 as many as bytes).
int CharactersBefore(std::string_view stored, std::size_t bytes, bool utf8) {
  return utf8 ? CharacterCount(stored.substr(0, bytes + 1)) - 1 : static_cast<int>(bytes);
}

// Whether a line has text the viewer cannot scroll to: a character other than a blank that ends
// past LastViewableChar. No character takes more columns than bytes.
bool ReachesBeyondView(std::string_view line, bool utf8) {
  if (!utf8) return line.find_first_not_of(' ', static_cast<std::size_t>(limits::LastViewableChar)) != std::string::npos;
  if (line.size() <= static_cast<std::size_t>(limits::LastViewableChar)) return false;
  int column = 0;
  for (std::size_t at = 0; at < line.size();) {
    const TextCharacter character = NextCharacter(line, at);
    column += character.width;
    if (column > limits::LastViewableChar && line[at] != ' ') return true;
    at += character.length;
  }
  return false;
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
         " text beyond " + (reach.utf8 ? "column " : "character ") + std::to_string(limits::LastViewableChar) +
         ", further than the viewer scrolls (" + (reach.lines == 1 ? "line " : "lines ") +
         ListWithMore(numbers, reach.lines) + ")" + LongLineHint(laidOut);
}

Lines::Lines(const LayoutOptions& options, DocumentSink& out, std::string_view name)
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
    Add(std::string(static_cast<std::size_t>(options_.tabWidth - LineColumns() % options_.tabWidth), ' '), at, false);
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
  counted_ = 0;
  lineStarted_ = false;
}

void Lines::Start(InputPosition at) {
  if (lineStarted_) return;
  lineAt_ = at;
  lineStarted_ = true;
}

void Lines::Add(std::string_view stored, InputPosition at, bool onePerCharacter) {
  if (wrapper_) {
    const int columns = Columns(stored);
    column_ += columns;
    wrapper_->Append(stored, columns);
  } else {
    const std::size_t room = static_cast<std::size_t>(limits::MaxLineLength) - line_.size();
    if (stored.size() > room) {
      if (onePerCharacter) at.column += CharactersBefore(stored, room, utf8_);
      RefuseAt(name_, at, LineTooLong(options_.laidOut, utf8_));
    }
    line_ += stored;
  }
}

int Lines::Columns(std::string_view stored) const {
  return utf8_ ? TextColumns(stored) : static_cast<int>(stored.size());
}

int Lines::LineColumns() {
  if (!wrapper_) {
    column_ += Columns(std::string_view(line_).substr(counted_));
    counted_ = line_.size();
  }
  return column_;
}

void Lines::UseUtf8(InputPosition at) {
  if (utf8_) return;
  LineColumns();  // each glyph takes a column, as its byte did
  utf8_ = true;
  reach_.utf8 = true;
  if (wrapper_) wrapper_->UseUtf8();
  line_ = Cp437AsUtf8(line_);
  counted_ = line_.size();
  if (line_.size() > static_cast<std::size_t>(limits::MaxLineLength)) {
    RefuseAt(name_, at, LineTooLong(options_.laidOut, true));
  }
  try {
    dataSize_ = out_.UseUtf8();
  } catch (const PackError& error) {
    RefuseAt(name_, at, "from here on the text needs UTF-8, in which " + std::string(error.what()) +
                            "; --charset cp437 stores it in one byte a character");
  }
}

void Lines::NoteReach() {
  if (!ReachesBeyondView(line_, utf8_)) return;
  ++reach_.lines;
  if (static_cast<int>(reach_.first.size()) < SummarisedLines) reach_.first.push_back(lineAt_.line);
}

// One stored line, counted against the most lines and the most data a document holds.
void Lines::Line(std::string_view stored) {
  if (lineCount_ == limits::MaxLineCount) RefuseAt(name_, lineAt_, TooManyLines());
  if (stored.size() + 1 > static_cast<uint64_t>(limits::MaxDataSize) - dataSize_) RefuseAt(name_, lineAt_, TooMuchData());
  ++lineCount_;
  dataSize_ += stored.size() + 1;
  out_.Line(stored);
}

}  // namespace selfdoc
