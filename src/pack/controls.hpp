// The controls of real files, between decoding and glyphs: line ends (LF, CR LF, or CR alone in a
// file whose first line end is a CR), form feeds as page breaks, ANSI escape sequences removed
// (in their 7-bit forms and with the 8-bit CSI, OSC, DCS, SOS, PM and APC), backspace overstrikes
// resolved as col -b resolves them: a backspace moves back one character, the last character
// written where one stands is kept (but an underscore, which underlines it), a combining mark
// stays with the letter written last, and a backspace with nothing before it or after it on its
// line does nothing. Backspaces reach back OverstrikeReach characters at most, and not across
// another control. Every other control character goes on as text (the glyph stage counts it). A
// NUL shows a binary file. For code page 437 input, whose every byte is a glyph, Cp437Lines finds
// only the line ends and the tabs.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pack/stages.hpp"

namespace selfdoc {

class Controls : public DecodedSink {
 public:
  Controls(TextSink& out, std::string_view name);

  void Take(std::string_view utf8) override;
  void Finish() override;
  InputPosition NextPosition() const override;

 private:
  // Where an escape sequence is: after its ESC, in its parameters, in a string (OSC and its kind)
  // or at an ESC inside that string.
  enum class Sequence { None, Escape, Intermediate, Csi, String, StringEscape };

  // A character of the line's end, kept back while a backspace may yet move over it.
  struct HeldCharacter {
    std::string text;   // the character, and the combining marks that joined it
    InputPosition at;
    char32_t last;      // its last code point, which a mark after it may join
  };

  std::size_t TakeText(std::string_view text, std::size_t at);
  void TakeControl(std::string_view text, std::size_t at);
  std::size_t StepSequence(std::string_view text, std::size_t at);
  void SettleCarriageReturn(bool lineFeedFollows);
  void EndInputLine(InputPosition at);
  void BreakPage();
  void WriteHeld(std::string_view run, InputPosition at);
  void WriteCharacter(std::string_view character, InputPosition at);
  void PassOn(std::string_view run, InputPosition at);
  void HandOn(std::string_view text, InputPosition at);
  void ReleaseHeld();
  void Advance(unsigned char byte);

  TextSink& out_;
  std::string_view name_;
  InputPosition at_;  // where the next character stands (a pending CR's own place)
  std::string_view run_;  // text of the current piece not yet handed on
  InputPosition runAt_;
  std::deque<HeldCharacter> held_;  // the line's last characters, at most OverstrikeReach
  std::size_t cursor_ = 0;          // where the next character is written: held_.size() at the end
  std::optional<std::size_t> lastWritten_;  // the held character written last
  std::string released_;  // held characters on their way out
  bool carriageReturnPending_ = false;    // the last character was a CR: LF may follow
  std::optional<bool> carriageReturnEndsLines_;  // settled by the first line end
  Sequence sequence_ = Sequence::None;
  InputPosition escapeAt_;
  bool lineHasText_ = false;  // text has gone on since the line began
  bool brokeByPage_ = false;  // the line began at a form feed that ended a line of text
};

class Cp437Lines : public DecodedSink {
 public:
  // `utf8`: each byte goes on as the UTF-8 of its glyph.
  Cp437Lines(StoredSink& out, std::string_view name, bool utf8);

  void Take(std::string_view bytes) override;
  void Finish() override;
  InputPosition NextPosition() const override;

 private:
  void EndLine();
  void HandOn(std::string_view bytes, InputPosition at);

  StoredSink& out_;
  std::string_view name_;
  bool utf8_;
  InputPosition at_;
  bool carriageReturnPending_ = false;  // the last byte was a CR: LF may follow
};

}  // namespace selfdoc
