#include "pack/wrap.hpp"

#include <algorithm>

namespace selfdoc {
namespace {

constexpr char Blank = ' ';

struct Collected : LineSink {
  void Line(std::string_view stored) override { lines.emplace_back(stored); }
  std::vector<std::string> lines;
};

}  // namespace

LineWrapper::LineWrapper(int width, LineSink& out) : width_(width), out_(out) {}

void LineWrapper::Append(std::string_view text) {
  if (skippingBlanks_) {
    const std::size_t word = text.find_first_not_of(Blank);
    if (word == std::string_view::npos) return;
    text.remove_prefix(word);
    skippingBlanks_ = false;
  }
  if (start_ > 0 && start_ >= pending_.size() / 2) {
    pending_.erase(0, start_);
    start_ = 0;
  }
  pending_ += text;
  BreakWhileTooLong(false);
}

void LineWrapper::EndLine() {
  BreakWhileTooLong(true);
  if (!continued_ || !Pending().empty()) HandOn(Pending());
  pending_.clear();
  start_ = 0;
  continued_ = false;
  indent_ = 0;
  skippingBlanks_ = false;
}

std::string_view LineWrapper::Pending() const { return std::string_view(pending_).substr(start_); }

int LineWrapper::Room() const { return continued_ ? width_ - indent_ : width_; }

int LineWrapper::ContinuationIndent(std::size_t lead) const {
  return 2 * static_cast<int>(lead) >= width_ ? 0 : static_cast<int>(lead);
}

void LineWrapper::BreakWhileTooLong(bool lineEnded) {
  while (static_cast<int>(Pending().size()) > Room()) {
    if (!BreakOnce(lineEnded)) return;
  }
}

// Hands on the longest start of the pending text that fits the room and ends before a blank
// (blanks of the first line's indentation aside), its trailing blanks dropped. Without such a
// blank the first word is too long for the room: where a continuation line has more room (it
// drops an indentation of half the width) and the word fits there, the indentation goes on alone
// and the word moves to the next line whole; otherwise the start is cut at the room. False, with
// nothing handed on, while the line goes on and that word may still fit.
bool LineWrapper::BreakOnce(bool lineEnded) {
  const std::string_view pending = Pending();
  const std::size_t room = static_cast<std::size_t>(Room());
  // The first line's indentation, all of it where the text so far is blank.
  const std::size_t lead = continued_ ? 0 : std::min(pending.find_first_not_of(Blank), pending.size());
  const std::size_t blank = pending.rfind(Blank, room);
  std::size_t end = room, next = room;
  if (blank != std::string_view::npos && blank > lead) {
    end = pending.find_last_not_of(Blank, blank) + 1;
    next = blank + 1;
  } else if (lead > 0 && lead < room && ContinuationIndent(lead) < static_cast<int>(lead)) {
    const std::size_t wordEnd = std::min(pending.find(Blank, lead), pending.size());
    if (wordEnd - lead <= static_cast<std::size_t>(width_ - ContinuationIndent(lead))) {
      if (wordEnd == pending.size() && !lineEnded) return false;
      end = next = lead;
    }
  }
  HandOn(pending.substr(0, end));
  if (!continued_) indent_ = ContinuationIndent(lead);
  continued_ = true;
  start_ += next;
  const std::size_t word = Pending().find_first_not_of(Blank);
  skippingBlanks_ = word == std::string_view::npos;
  start_ = skippingBlanks_ ? pending_.size() : start_ + word;
  return true;
}

void LineWrapper::HandOn(std::string_view part) {
  part_.assign(continued_ ? static_cast<std::size_t>(indent_) : 0, Blank);
  part_ += part;
  out_.Line(part_);
}

std::vector<std::string> WrapLine(std::string_view line, int width) {
  Collected collected;
  LineWrapper wrapper(width, collected);
  wrapper.Append(line);
  wrapper.EndLine();
  return std::move(collected.lines);
}

}  // namespace selfdoc
