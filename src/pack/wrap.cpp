#include "pack/wrap.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "pack/markdown/text_width.hpp"
#include "pack/stored_text.hpp"

namespace selfdoc {
namespace {

constexpr char Blank = ' ';

struct Collected : LineSink {
  void Line(std::string_view stored) override { lines.emplace_back(stored); }
  std::vector<std::string> lines;
};

}  // namespace

LineWrapper::LineWrapper(int width, LineSink& out) : width_(width), out_(out) {}

void LineWrapper::Append(std::string_view text, int columns) {
  if (skippingBlanks_) {
    const std::size_t word = text.find_first_not_of(Blank);
    if (word == std::string_view::npos) return;
    text.remove_prefix(word);
    columns -= static_cast<int>(word);
    skippingBlanks_ = false;
  }
  if (start_ > 0 && start_ >= pending_.size() / 2) {
    pending_.erase(0, start_);
    start_ = 0;
  }
  pending_ += text;
  pendingColumns_ += columns;
  BreakWhileTooLong(false);
}

void LineWrapper::EndLine() {
  BreakWhileTooLong(true);
  if (!continued_ || !Pending().empty()) HandOn(Pending());
  pending_.clear();
  start_ = 0;
  pendingColumns_ = 0;
  continued_ = false;
  indent_ = 0;
  skippingBlanks_ = false;
}

// Every glyph of code page 437 takes one column, as its byte did: the columns stay.
void LineWrapper::UseUtf8() {
  utf8_ = true;
  pending_ = Cp437AsUtf8(Pending());
  start_ = 0;
}

std::string_view LineWrapper::Pending() const { return std::string_view(pending_).substr(start_); }

int LineWrapper::Room() const { return continued_ ? width_ - indent_ : width_; }

LineWrapper::Character LineWrapper::CharacterAt(std::size_t at) const {
  const std::string_view pending = Pending();
  if (!utf8_) return {1, 1, static_cast<unsigned char>(pending[at])};
  const TextCharacter character = NextCharacter(pending, at);
  return {character.length, character.width, character.first};
}

bool LineWrapper::BreaksBetween(char32_t before, char32_t after) const {
  return utf8_ && selfdoc::BreaksBetween(before, after);
}

// The characters that fit the room, and the one after them, which may be a blank to break at.
// A break leaves a first line of more than its indentation (`lead` blanks).
LineWrapper::Breaks LineWrapper::FindBreaks(std::size_t lead) const {
  const std::string_view pending = Pending();
  const int room = Room();
  Breaks breaks;
  char32_t before = 0;
  int columns = 0;
  for (std::size_t at = 0; at < pending.size();) {
    const Character character = CharacterAt(at);
    if (at > lead && (pending[at] == Blank || BreaksBetween(before, character.first))) {
      breaks.last = at;
      breaks.lastColumns = columns;
      breaks.lastIsBlank = pending[at] == Blank;
    }
    if (columns + character.width > room) break;
    columns += character.width;
    at += character.length;
    breaks.fit = at;
    breaks.fitColumns = columns;
    before = character.first;
  }
  return breaks;
}

std::pair<std::size_t, int> LineWrapper::WordAt(std::size_t from, int most) const {
  const std::string_view pending = Pending();
  int columns = 0;
  char32_t before = 0;
  std::size_t at = from;
  while (at < pending.size() && pending[at] != Blank && columns <= most) {
    const Character character = CharacterAt(at);
    if (at > from && BreaksBetween(before, character.first)) break;
    columns += character.width;
    before = character.first;
    at += character.length;
  }
  return {at, columns};
}

int LineWrapper::ContinuationIndent(std::size_t lead) const {
  return 2 * static_cast<int>(lead) >= width_ ? 0 : static_cast<int>(lead);
}

void LineWrapper::BreakWhileTooLong(bool lineEnded) {
  while (!Pending().empty() && pendingColumns_ > Room()) {
    if (!BreakOnce(lineEnded)) return;
  }
}

// Hands on the longest start of the pending text that fits the room and ends where the line may
// break: before a blank (blanks of the first line's indentation aside), its trailing blanks
// dropped, or between two ideographs. Without such a place the first word is too long for the
// room: where a continuation line has more room (it drops an indentation of half the width) and
// the word fits there, the indentation goes on alone and the word moves to the next line whole;
// otherwise the start is cut at the room, a character at least. False, with nothing handed on,
// while the line goes on and that word may still fit.
bool LineWrapper::BreakOnce(bool lineEnded) {
  const std::string_view pending = Pending();
  // The first line's indentation, all of it where the text so far is blank.
  const std::size_t lead = continued_ ? 0 : std::min(pending.find_first_not_of(Blank), pending.size());
  const Breaks breaks = FindBreaks(lead);
  // Cut where the room ends, after one character at least.
  const Character first = CharacterAt(0);
  std::size_t end = breaks.fit > 0 ? breaks.fit : first.length, next = end;
  int nextColumns = breaks.fit > 0 ? breaks.fitColumns : first.width;
  if (breaks.last > 0 && breaks.lastIsBlank) {
    end = pending.find_last_not_of(Blank, breaks.last) + 1;
    next = breaks.last + 1;
    nextColumns = breaks.lastColumns + 1;
  } else if (breaks.last > 0) {
    end = next = breaks.last;
    nextColumns = breaks.lastColumns;
  } else if (lead > 0 && static_cast<int>(lead) < Room() && ContinuationIndent(lead) < static_cast<int>(lead)) {
    const int wordRoom = width_ - ContinuationIndent(lead);
    const auto [wordEnd, wordColumns] = WordAt(lead, wordRoom);
    if (wordColumns <= wordRoom) {
      if (wordEnd == pending.size() && !lineEnded) return false;
      end = next = lead;
      nextColumns = static_cast<int>(lead);
    }
  }
  HandOn(pending.substr(0, end));
  if (!continued_) indent_ = ContinuationIndent(lead);
  continued_ = true;
  Consume(next, nextColumns);
  const std::size_t word = std::min(Pending().find_first_not_of(Blank), Pending().size());
  skippingBlanks_ = word == Pending().size();
  Consume(word, static_cast<int>(word));
  return true;
}

void LineWrapper::Consume(std::size_t bytes, int columns) {
  pendingColumns_ -= columns;
  start_ += bytes;
  if (Pending().empty()) pendingColumns_ = 0;
}

void LineWrapper::HandOn(std::string_view part) {
  part_.assign(continued_ ? static_cast<std::size_t>(indent_) : 0, Blank);
  part_ += part;
  out_.Line(part_);
}

std::vector<std::string> WrapLine(std::string_view line, int width, bool utf8) {
  Collected collected;
  LineWrapper wrapper(width, collected);
  if (utf8) wrapper.UseUtf8();
  wrapper.Append(line, utf8 ? TextColumns(line) : static_cast<int>(line.size()));
  wrapper.EndLine();
  return std::move(collected.lines);
}

}  // namespace selfdoc
