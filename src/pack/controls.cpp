#include "pack/controls.hpp"

#include <cstdint>
#include <cstring>

#include "pack/messages.hpp"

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

constexpr std::string_view EscapeText = "\x1B";
constexpr std::string_view BackspaceText = "\b";
constexpr std::string_view CarriageReturnText = "\r";
constexpr std::string_view Underscore = "_";

// The bytes this stage acts on; every other byte goes on as text.
constexpr bool IsActedOn(unsigned char byte) {
  return byte == Nul || byte == Backspace || byte == LineFeed || byte == FormFeed || byte == CarriageReturn ||
         byte == Escape;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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
    } else if (overstriking_) {
      at = Overstrike(utf8, at);
    } else if (!IsActedOn(byte)) {
      at = TakeText(utf8, at);
    } else {
      TakeControl(utf8, at);
      ++at;
    }
  }
  // The piece's last character waits for the next piece, which may begin with a backspace.
  if (!run_.empty()) {
    const std::size_t last = LastCharacterStart(run_);
    HandOn(run_.substr(0, last), runAt_);
    Hold(run_.substr(last), {at_.line, at_.column - 1});
    run_ = {};
  }
}

void Controls::Finish() {
  if (carriageReturnPending_) SettleCarriageReturn(false);
  if (overstriking_) {
    overstriking_ = false;
    HandOn(BackspaceText, backspaceAt_);
  }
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
    if (IsActedOn(byte)) break;
    Advance(byte);
    ++at;
  }
  run_ = text.substr(start, at - start);
  return at;
}

void Controls::TakeControl(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == Backspace && !run_.empty()) {
    // The run's last character may be overstruck.
    const std::size_t last = LastCharacterStart(run_);
    HandOn(run_.substr(0, last), runAt_);
    Hold(run_.substr(last), {at_.line, at_.column - 1});
  } else if (!run_.empty()) {
    HandOn(run_, runAt_);
  }
  run_ = {};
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
    case Backspace:
      if (held_.empty()) {
        HandOn(BackspaceText, at_);  // nothing to overstrike: a control like any other
      } else {
        overstriking_ = true;
        backspaceAt_ = at_;
      }
      break;
  }
  Advance(byte);
}

// One byte of an escape sequence: CSI (ESC [ parameters final), the strings (OSC, DCS, SOS, PM,
// APC: ESC ] ... BEL or ESC \), ESC with intermediates and a final, and the two-byte ones. A
// byte that cannot go on the sequence breaks it off and is taken again as what it is; an ESC
// that begins no sequence goes on as a control.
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

// The character after a backspace: X BS X is X, _ BS X and X BS _ are X, and otherwise the later
// character stands, as col -b keeps it. A control after the backspace leaves it a control.
std::size_t Controls::Overstrike(std::string_view text, std::size_t at) {
  overstriking_ = false;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == Delete) {
    HandOn(BackspaceText, backspaceAt_);
    return at;
  }
  const std::string_view next = text.substr(at, CharacterLength(byte));
  if (next != Underscore) held_ = next;
  Advance(byte);
  return at + next.size();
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

void Controls::HandOn(std::string_view text, InputPosition at) {
  ReleaseHeld();
  if (text.empty()) return;
  out_.Text(text, at);
  lineHasText_ = true;
}

void Controls::Hold(std::string_view character, InputPosition at) {
  ReleaseHeld();
  held_ = character;
  heldAt_ = at;
}

void Controls::ReleaseHeld() {
  if (held_.empty()) return;
  out_.Text(held_, heldAt_);
  held_.clear();
  lineHasText_ = true;
}

void Controls::Advance(unsigned char byte) {
  if (!IsContinuation(byte)) ++at_.column;
}

// ---- Cp437Lines ----

// Every byte is its glyph but LF and CR LF, which end lines, and the tab, which the line stage
// expands.

Cp437Lines::Cp437Lines(StoredSink& out, std::string_view name) : out_(out), name_(name) {}

void Cp437Lines::Take(std::string_view bytes) {
  std::size_t start = 0;
  InputPosition startAt = at_;
  auto handOn = [&](std::size_t end) {
    if (end > start) out_.AppendText(bytes.substr(start, end - start), startAt);
  };
  if (carriageReturnPending_ && !bytes.empty()) {
    carriageReturnPending_ = false;
    if (bytes[0] == '\n') {
      EndLine();
      start = 1;
    } else {
      out_.AppendText(CarriageReturnText, at_);  // every byte but a line end is its glyph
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
    out_.AppendText(CarriageReturnText, at_);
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

}  // namespace selfdoc
