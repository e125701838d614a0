// The single-line editor of the bottom-line prompt: a field on one screen row, edited with the
// cursor keys and the WordStar control keys until Enter or Esc. It has no input of its own: the
// prompt feeds it one key or text at a time (EditField), and it lays the field out on a screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc_format.hpp"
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

// The editing itself, without the screen: what a key does to the text and the cursor. The text
// is in the document's encoding, and is edited a character at a time: a byte of code page 437, or
// a character of UTF-8 (with its combining marks); its length counts columns, a wide character two.
class FieldEdit {
 public:
  FieldEdit(std::string_view text, int maxLength, bool controlCharsAllowed,
            TextEncoding encoding = TextEncoding::Cp437);

  enum class Outcome { Editing, Accepted, Cancelled };
  Outcome HandleKey(KeyWord key);
  // Characters that arrived as text, typed or pasted: each is inserted whatever its code (up to
  // the maximum length), none is a command, and a pending Ctrl-P or Ctrl-Q ends with them.
  void TypeText(std::string_view characters);

  std::string Text() const;
  // The characters of the text, each its bytes.
  const std::vector<std::string>& Characters() const { return text_; }
  // The characters before the cursor.
  int Cursor() const { return cursor_; }
  bool InsertMode() const { return insert_; }
  TextEncoding Encoding() const { return encoding_; }
  // The text as Enter gives it: leading and trailing blanks removed.
  std::string AcceptedText() const;
  // The columns a character of the text takes.
  int Width(const std::string& character) const;

 private:
  using Characters_ = std::vector<std::string>;
  Characters_ Split(std::string_view text) const;
  int Columns() const;
  bool HandleControlQ(KeyWord key);
  bool HandleCommandKey(KeyWord key);
  void InsertCharacter(const std::string& character);
  void DeleteRange(int from, int to);
  int WordLeft() const;
  int WordRight() const;
  int Length() const { return static_cast<int>(text_.size()); }

  TextEncoding encoding_;
  Characters_ original_;
  Characters_ text_;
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
// which never reaches past the row; a wide character that the field's end cuts shows as a blank.
void DrawField(ScreenModel& screen, const LineEditorState& editor, const FieldPlace& place, const FieldEdit& edit,
               int& scroll);

}  // namespace selfdoc
