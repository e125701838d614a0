// The single-line editor of the bottom-line prompt: a field on one screen row, edited with the
// cursor keys and the WordStar control keys until Enter or Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/keys.hpp"

namespace selfdoc {

struct Session;

struct AttrPair {
  uint8_t colour = 0x07;
  uint8_t mono = 0x07;
};

struct LineEditorState {
  AttrPair promptAttr;
  AttrPair fieldAttr;
  AttrPair ctrlAttr;          // control characters in the text
  uint16_t exitCommand = 0;   // of the last edit
};

namespace editor_exit {
constexpr uint16_t Accepted = 3;
constexpr uint16_t Cancelled = 4;
}  // namespace editor_exit

void CreateLineEditor(LineEditorState& editor);
void SetFieldAttr(LineEditorState& editor, uint8_t colour, uint8_t mono);
void SetPromptAttr(LineEditorState& editor, uint8_t colour, uint8_t mono);
uint16_t ExitCommand(const LineEditorState& editor);

// Called when the screen has taken a new size while a field is edited: draws the screen around
// the field again and gives the row the field stands on now.
using FieldRowAfterResize = std::function<int()>;

// Edits `text` in a field of `fieldWidth` columns after `prompt` at (row, col), keeping it within
// `maxLength` characters, until Enter (the text, trimmed of blanks, is written back) or Esc or
// Ctrl-Break (it keeps its value). The cursor is shown in the field and put back as it was after.
// Keys come one at a time from the session's keyboard; the editing itself is FieldEdit's. After a
// resize the field is drawn again on the row `afterResize` gives, its text and cursor kept and its
// width clamped to the row.
void EditField(Session& session, LineEditorState& editor, std::string_view prompt, int row, int col,
               int maxLength, int fieldWidth, std::string& text, const FieldRowAfterResize& afterResize);

// The editing itself, without the screen: what a key does to the text and the cursor.
class FieldEdit {
 public:
  FieldEdit(std::string_view text, int maxLength, bool controlCharsAllowed);

  enum class Outcome { Editing, Accepted, Cancelled };
  Outcome HandleKey(KeyWord key);
  // Characters that arrived as text, typed or pasted: each is inserted whatever its code (up to
  // the maximum length), none is a command, and a pending Ctrl-P or Ctrl-Q ends with them.
  void TypeText(std::string_view characters);

  const std::string& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  bool InsertMode() const { return insert_; }
  // The text as Enter gives it: leading and trailing blanks removed.
  std::string AcceptedText() const;

 private:
  bool HandleControlQ(KeyWord key);
  bool HandleCommandKey(KeyWord key);
  void InsertCharacter(uint8_t character);
  void DeleteRange(int from, int to);
  int WordLeft() const;
  int WordRight() const;

  std::string original_;
  std::string text_;
  int maxLength_;
  bool controlCharsAllowed_;
  int cursor_;
  bool insert_ = true;
  bool firstKey_ = true;
  bool afterControlQ_ = false;
  bool afterControlP_ = false;
};

}  // namespace selfdoc
