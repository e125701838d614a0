// The single-line editor of the bottom-line prompt: a field on one screen row, edited with the
// cursor keys and the WordStar control keys until Enter or Esc. It has no input of its own: the
// prompt feeds it one key or text at a time (EditField), and it lays the field out on a screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/keys.hpp"
#include "screen/screen.hpp"

namespace selfdoc {

// The attribute the editor draws in until it is told another.
constexpr uint8_t DefaultEditorAttr = 0x07;

// The editor's colours, each an attribute as the screen shows it.
struct LineEditorState {
  uint8_t promptAttr = DefaultEditorAttr;
  uint8_t fieldAttr = DefaultEditorAttr;
  uint8_t ctrlAttr = DefaultEditorAttr;  // control characters in the text
};

void CreateLineEditor(LineEditorState& editor);
void SetFieldAttr(LineEditorState& editor, uint8_t attr);
void SetPromptAttr(LineEditorState& editor, uint8_t attr);

// Whether Ctrl-P may enter a control character: only where the field shows one apart from text,
// its control attribute differing from the field's (with a bar of 0x07 the two look alike).
bool ControlCharactersShowApart(const LineEditorState& editor);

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

// Where a field stands: its prompt at (row, col), the field of `width` columns right after it.
struct FieldPlace {
  std::string_view prompt;
  int row;
  int col;
  int width;
};

// Draws the prompt and the visible part of the field, and places the cursor in it. `scroll` is
// the first character shown; it follows the cursor so that the cursor stays inside the field,
// which never reaches past the row.
void DrawField(ScreenModel& screen, const LineEditorState& editor, const FieldPlace& place, const FieldEdit& edit,
               int& scroll);

}  // namespace selfdoc
