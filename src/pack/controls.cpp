#include "pack/controls.hpp"

#include <cstdint>
#include <cstring>

#include "base/utf8.hpp"
#include "pack/glyphs.hpp"
#include "pack/messages.hpp"
#include "pack/stored_text.hpp"

namespace selfdoc {
namespace {

constexpr unsigned char Nul = 0x00;
constexpr unsigned char Bell = 0x07;
constexpr unsigned char Backspace = 0x08;
constexpr unsigned char LineFeed = 0x0A;
constexpr unsigned char FormFeed = 0x0C;
constexpr unsigned char CarriageReturn = 0x0D;
constexpr unsigned char Escape = 0x1B;
constexpr unsigned char Delete = 0x7F;
// The 8-bit controls that begin sequences, in UTF-8: the lead byte, then the second one.
constexpr unsigned char C1Lead = 0xC2;
constexpr unsigned char Dcs = 0x90, Sos = 0x98, Csi = 0x9B, StringTerminator = 0x9C, Osc = 0x9D, Pm = 0x9E,
                        Apc = 0x9F;

constexpr std::string_view EscapeText = "\x1B";
constexpr std::string_view CarriageReturnText = "\r";
constexpr std::string_view Underscore = "_";

// How many characters back a run of backspaces reaches: further than any word that is overstruck.
constexpr std::size_t OverstrikeReach = 256;

// The bytes this stage acts on; every other byte goes on as text.
constexpr bool IsActedOn(unsigned char byte) {
  return byte == Nul || byte == Backspace || byte == LineFeed || byte == FormFeed || byte == CarriageReturn ||
         byte == Escape;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The second byte of an 8-bit control at `at` (its lead byte C1Lead), or 0.
unsigned char C1Control(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == C1Lead && at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1])
                                                                                 : 0;
}

bool BeginsString(unsigned char c1) { return c1 == Dcs || c1 == Sos || c1 == Osc || c1 == Pm || c1 == Apc; }

// How many bytes from `at` are one control that this stage acts on: an ASCII one, or an 8-bit one
// that begins a sequence; 0 for text.
std::size_t ControlLength(std::string_view text, std::size_t at) {
  if (IsActedOn(static_cast<unsigned char>(text[at]))) return 1;
  const unsigned char c1 = C1Control(text, at);
  return c1 == Csi || BeginsString(c1) ? 2 : 0;
}

// Eight bytes at once: whether each is printable ASCII or DEL, so none of them is acted on and
// each is one character.
bool AllPlainAscii(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (((word - 0x2020202020202020u) | word) & 0x8080808080808080u) == 0;
}

std::size_t CharacterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

// Where the last character of the (not empty) UTF-8 text begins.
std::size_t LastCharacterStart(std::string_view text) {
  std::size_t at = text.size() - 1;
  while (at > 0 && IsContinuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

char32_t CodePointAt(std::string_view text, std::size_t at) { return DecodeUtf8(text.substr(at)).codePoint; }

// True when `after` goes on the grapheme cluster of `before` (a combining mark on its letter).
bool JoinsCluster(char32_t before, char32_t after) {
  int32_t state = 0;
  return !ClusterBreaks(before, after, state);
}

// Where the last OverstrikeReach characters of `run` begin, at the start of a cluster: what a
// backspace after the run can reach.
std::size_t ReachableStart(std::string_view run) {
  std::size_t start = run.size();
  for (std::size_t count = 0; start > 0 && count < OverstrikeReach; ++count) {
    start = LastCharacterStart(run.substr(0, start));
  }
  while (start > 0) {
    const std::size_t before = LastCharacterStart(run.substr(0, start));
    if (!JoinsCluster(CodePointAt(run, before), CodePointAt(run, start))) break;
    start = before;
  }
  return start;
}

[[noreturn]] void RefuseNul(std::string_view name, InputPosition at) {
  RefuseBinary(name, "a NUL at " + PositionText(at));
}

}  // namespace

// ---- Controls ----

Controls::Controls(TextSink& out, std::string_view name) : out_(out), name_(name) {}

void Controls::Take(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (carriageReturnPending_) {
      SettleCarriageReturn(byte == LineFeed);
      if (byte == LineFeed) ++at;
      continue;
    }
    if (byte == Nul) RefuseNul(name_, at_);
    if (sequence_ != Sequence::None) {
      at = StepSequence(utf8, at);
    } else if (const std::size_t control = ControlLength(utf8, at); control == 0) {
      at = TakeText(utf8, at);
    } else {
      TakeControl(utf8, at);
      at += control;
    }
  }
  // The piece's last characters wait for the next piece, which may begin with a backspace.
  WriteHeld(run_, runAt_);
  run_ = {};
}

void Controls::Finish() {
  if (carriageReturnPending_) SettleCarriageReturn(false);
  if (sequence_ == Sequence::Escape) HandOn(EscapeText, escapeAt_);  // a lone ESC at the end
  sequence_ = Sequence::None;
  ReleaseHeld();
  if (at_.column > 1) EndInputLine(at_);  // a last line without a line end
}

InputPosition Controls::NextPosition() const {
  if (!carriageReturnPending_) return at_;
  // The pending CR is a line end unless LF follows or CR has been seen not to end lines.
  if (carriageReturnEndsLines_.value_or(true)) return {at_.line + 1, 1};
  return {at_.line, at_.column + 1};
}

// Text up to the next byte acted on, kept as the run until that byte says what becomes of it.
std::size_t Controls::TakeText(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  runAt_ = at_;
  while (at < text.size()) {
    if (at + 8 <= text.size() && AllPlainAscii(text.data() + at)) {
      at += 8;
      at_.column += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (ControlLength(text, at) > 0) break;
    Advance(byte);
    ++at;
  }
  run_ = text.substr(start, at - start);
  return at;
}

void Controls::TakeControl(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == Backspace) {
    // The run's last characters may be overstruck; at the line's start (or as far back as
    // backspaces reach) a backspace does nothing.
    WriteHeld(run_, runAt_);
    run_ = {};
    if (cursor_ > 0) --cursor_;
    Advance(byte);
    return;
  }
  PassOn(run_, runAt_);  // no backspace reaches back over another control
  run_ = {};
  if (byte == C1Lead) {
    sequence_ = C1Control(text, at) == Csi ? Sequence::Csi : Sequence::String;
    Advance(byte);
    return;
  }
  switch (byte) {
    case LineFeed:
      if (!carriageReturnEndsLines_) carriageReturnEndsLines_ = false;
      EndInputLine(at_);
      return;
    case CarriageReturn:
      carriageReturnPending_ = true;  // settled by the next character
      return;
    case FormFeed:
      BreakPage();
      break;
    case Escape:
      sequence_ = Sequence::Escape;
      escapeAt_ = at_;
      break;
  }
  Advance(byte);
}

// One byte of an escape sequence: CSI (ESC [ parameters final), the strings (OSC, DCS, SOS, PM,
// APC: ESC ] ... BEL or ESC \, or the 8-bit ST), ESC with intermediates and a final, and the
// two-byte ones. A byte that cannot go on the sequence breaks it off and is taken again as what
// it is; an ESC that begins no sequence goes on as a control.
std::size_t Controls::StepSequence(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  switch (sequence_) {
    case Sequence::Escape:
      if (byte == '[') {
        sequence_ = Sequence::Csi;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        sequence_ = Sequence::String;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        sequence_ = Sequence::Intermediate;
      } else if (byte >= 0x30 && byte < Delete) {
        sequence_ = Sequence::None;
      } else {
        sequence_ = Sequence::None;
        HandOn(EscapeText, escapeAt_);
        return at;
      }
      break;
    case Sequence::Intermediate:
    case Sequence::Csi:
      // Parameters and intermediates from 0x20 on, then a final up to 0x7E: from 0x30 after ESC
      // and its intermediates, from 0x40 in CSI.
      if (byte < 0x20 || byte >= Delete) {
        sequence_ = Sequence::None;
        return at;
      }
      if (byte >= (sequence_ == Sequence::Csi ? 0x40 : 0x30)) sequence_ = Sequence::None;
      break;
    case Sequence::String:
      if (byte == LineFeed || byte == CarriageReturn) {
        sequence_ = Sequence::None;
        return at;
      }
      if (C1Control(text, at) == StringTerminator) {
        sequence_ = Sequence::None;
        Advance(byte);
        return at + 2;
      }
      if (byte == Bell) sequence_ = Sequence::None;
      if (byte == Escape) {
        sequence_ = Sequence::StringEscape;
        escapeAt_ = at_;
      }
      break;
    case Sequence::StringEscape:
      if (byte != '\\') {
        sequence_ = Sequence::Escape;  // the ESC ended the string and begins a sequence of its own
        return at;
      }
      sequence_ = Sequence::None;
      break;
    case Sequence::None:
      break;
  }
  Advance(byte);
  return at + 1;
}

void Controls::SettleCarriageReturn(bool lineFeedFollows) {
  carriageReturnPending_ = false;
  if (!carriageReturnEndsLines_) carriageReturnEndsLines_ = !lineFeedFollows;
  if (lineFeedFollows || *carriageReturnEndsLines_) {
    EndInputLine(at_);
    return;
  }
  HandOn(CarriageReturnText, at_);
  Advance(CarriageReturn);
}

// A line end: the line goes on, but for a line that a form feed has already ended with nothing
// after it.
void Controls::EndInputLine(InputPosition at) {
  ReleaseHeld();
  if (lineHasText_ || !brokeByPage_) out_.EndLine(at);
  lineHasText_ = false;
  brokeByPage_ = false;
  at_ = {at_.line + 1, 1};
}

// A form feed ends its line where text stands before it; a line of form feeds alone is one
// empty line, which its line end makes.
void Controls::BreakPage() {
  ReleaseHeld();
  if (!lineHasText_) return;
  out_.EndLine(at_);
  lineHasText_ = false;
  brokeByPage_ = true;
}

// Writes the run at the cursor, a character at a time: over held characters, then at the line's
// end, where the characters that no backspace can reach any more go on as they are.
void Controls::WriteHeld(std::string_view run, InputPosition at) {
  bool atTheEnd = false;
  while (!run.empty()) {
    if (!atTheEnd && cursor_ == held_.size()) {
      atTheEnd = true;
      if (const std::size_t reach = ReachableStart(run); reach > 0) {
        HandOn(run.substr(0, reach), at);
        at.column += CharacterCount(run.substr(0, reach));
        run.remove_prefix(reach);
        continue;
      }
    }
    const std::size_t length = CharacterLength(static_cast<unsigned char>(run[0]));
    WriteCharacter(run.substr(0, length), at);
    run.remove_prefix(length);
    ++at.column;
  }
}

// A combining mark joins the character written last. Any other character is written at the
// cursor: over the one held there, which it replaces (an underscore underlines it instead), or
// at the line's end; the character there longest goes on once more than OverstrikeReach are held.
void Controls::WriteCharacter(std::string_view character, InputPosition at) {
  const char32_t codePoint = CodePointAt(character, 0);
  if (lastWritten_ && JoinsCluster(held_[*lastWritten_].last, codePoint)) {
    held_[*lastWritten_].text += character;
    held_[*lastWritten_].last = codePoint;
    return;
  }
  if (cursor_ == held_.size()) {
    held_.push_back({std::string(character), at, codePoint});
  } else if (character != Underscore) {
    held_[cursor_].text = character;
    held_[cursor_].last = codePoint;
  }
  lastWritten_ = cursor_++;
  if (held_.size() > OverstrikeReach) {
    out_.Text(held_.front().text, held_.front().at);
    lineHasText_ = true;
    held_.pop_front();
    --cursor_;
    lastWritten_ = *lastWritten_ - 1;
  }
}

// The run goes on, and what is held before it: nothing after it reaches back.
void Controls::PassOn(std::string_view run, InputPosition at) {
  if (cursor_ < held_.size()) {
    WriteHeld(run, at);
    run = {};
  }
  HandOn(run, at);
}

void Controls::HandOn(std::string_view text, InputPosition at) {
  ReleaseHeld();
  if (text.empty()) return;
  out_.Text(text, at);
  lineHasText_ = true;
}

// The held characters go on, those that follow one another in the input as one text.
void Controls::ReleaseHeld() {
  if (held_.empty()) return;
  InputPosition releasedAt;
  int releasedCount = 0;  // the characters of released_
  for (const HeldCharacter& held : held_) {
    if (releasedCount > 0 && (held.at.line != releasedAt.line || held.at.column != releasedAt.column + releasedCount)) {
      out_.Text(released_, releasedAt);
      released_.clear();
      releasedCount = 0;
    }
    if (releasedCount == 0) releasedAt = held.at;
    released_ += held.text;
    releasedCount += CharacterCount(held.text);
  }
  out_.Text(released_, releasedAt);
  released_.clear();
  lineHasText_ = true;
  held_.clear();
  cursor_ = 0;
  lastWritten_.reset();
}

void Controls::Advance(unsigned char byte) {
  if (!IsContinuation(byte)) ++at_.column;
}

// ---- Cp437Lines ----

// Every byte is its glyph but LF and CR LF, which end lines, and the tab, which the line stage
// expands.

Cp437Lines::Cp437Lines(StoredSink& out, std::string_view name, bool utf8) : out_(out), name_(name), utf8_(utf8) {}

void Cp437Lines::Take(std::string_view bytes) {
  std::size_t start = 0;
  InputPosition startAt = at_;
  auto handOn = [&](std::size_t end) {
    if (end > start) HandOn(bytes.substr(start, end - start), startAt);
  };
  if (carriageReturnPending_ && !bytes.empty()) {
    carriageReturnPending_ = false;
    if (bytes[0] == '\n') {
      EndLine();
      start = 1;
    } else {
      HandOn(CarriageReturnText, at_);  // every byte but a line end is its glyph
      ++at_.column;
    }
    startAt = at_;
  }
  for (std::size_t at = start; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte == '\0') {
      handOn(at);
      RefuseNul(name_, at_);
    }
    if (byte == '\t') {
      handOn(at);
      out_.AppendTab(at_);
      ++at_.column;
      start = at + 1;
      startAt = at_;
      continue;
    }
    const bool lineEnd = byte == '\n' || (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
    if (byte == '\r' && at + 1 == bytes.size()) {
      handOn(at);
      carriageReturnPending_ = true;
      return;
    }
    if (!lineEnd) {
      ++at_.column;
      continue;
    }
    handOn(at);
    EndLine();
    if (byte == '\r') ++at;
    start = at + 1;
    startAt = at_;
  }
  handOn(bytes.size());
}

void Cp437Lines::Finish() {
  if (carriageReturnPending_) {
    carriageReturnPending_ = false;
    HandOn(CarriageReturnText, at_);
    ++at_.column;
  }
  if (at_.column > 1) EndLine();
}

InputPosition Cp437Lines::NextPosition() const {
  return carriageReturnPending_ ? InputPosition{at_.line, at_.column + 1} : at_;
}

void Cp437Lines::EndLine() {
  out_.EndLine(at_);
  at_ = {at_.line + 1, 1};
}

void Cp437Lines::HandOn(std::string_view bytes, InputPosition at) {
  if (utf8_) return out_.AppendText(Cp437AsUtf8(bytes), at);
  out_.AppendText(bytes, at);
}

}  // namespace selfdoc
