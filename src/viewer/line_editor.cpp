#include "viewer/line_editor.hpp"

#include <algorithm>

#include "base/limits.hpp"

namespace selfdoc {
namespace {

constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

bool IsTextCharacter(uint8_t c) { return (c >= 32 && c <= 126) || c >= 128; }

}  // namespace

void CreateLineEditor(LineEditorState& editor) { editor = LineEditorState{}; }

void SetFieldAttr(LineEditorState& editor, uint8_t attr) { editor.fieldAttr = attr; }

void SetPromptAttr(LineEditorState& editor, uint8_t attr) { editor.promptAttr = attr; }

bool ControlCharactersShowApart(const LineEditorState& editor) { return editor.fieldAttr != editor.ctrlAttr; }

FieldEdit::FieldEdit(std::string_view text, int maxLength, bool controlCharsAllowed)
    : original_(text),
      text_(text),
      maxLength_(std::max(maxLength, 0)),
      controlCharsAllowed_(controlCharsAllowed),
      cursor_(static_cast<int>(text.size())) {}

std::string FieldEdit::AcceptedText() const {
  const auto first = text_.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text_.substr(first, text_.find_last_not_of(' ') - first + 1);
}

FieldEdit::Outcome FieldEdit::HandleKey(KeyWord key) {
  // Ctrl-P only announces the next key, which still counts as the first.
  const bool firstKey = firstKey_;
  firstKey_ = firstKey_ && CharCode(key) == Ctrl('P') && controlCharsAllowed_ && !afterControlP_;
  if (afterControlP_) {
    afterControlP_ = false;
    if (CharCode(key) != 0) {
      if (firstKey) text_.clear(), cursor_ = 0;
      InsertCharacter(CharCode(key));
    }
    return Outcome::Editing;
  }
  if (afterControlQ_) {
    afterControlQ_ = false;
    HandleControlQ(key);
    return Outcome::Editing;
  }
  if (key == keys::Enter) return Outcome::Accepted;
  if (key == keys::Esc || key == keys::Break) return Outcome::Cancelled;
  if (HandleCommandKey(key)) return Outcome::Editing;
  const uint8_t character = CharCode(key);
  if (IsTextCharacter(character)) {
    if (firstKey) text_.clear(), cursor_ = 0;
    InsertCharacter(character);
  }
  return Outcome::Editing;
}

void FieldEdit::TypeText(std::string_view characters) {
  if (characters.empty()) return;
  if (firstKey_) text_.clear(), cursor_ = 0;
  firstKey_ = afterControlP_ = afterControlQ_ = false;
  for (const char c : characters) InsertCharacter(static_cast<uint8_t>(c));
}

// Ctrl-Q followed by a letter or its control key.
bool FieldEdit::HandleControlQ(KeyWord key) {
  switch (CharCode(key) & 0x1F) {
    case Ctrl('S'): cursor_ = 0; return true;
    case Ctrl('D'): cursor_ = static_cast<int>(text_.size()); return true;
    case Ctrl('Y'): DeleteRange(cursor_, static_cast<int>(text_.size())); return true;
    case Ctrl('L'): text_ = original_, cursor_ = static_cast<int>(text_.size()); return true;
    default: return false;
  }
}

bool FieldEdit::HandleCommandKey(KeyWord key) {
  const int length = static_cast<int>(text_.size());
  switch (key) {
    case keys::Left: cursor_ = std::max(cursor_ - 1, 0); return true;
    case keys::Right: cursor_ = std::min(cursor_ + 1, length); return true;
    case keys::Home: cursor_ = 0; return true;
    case keys::End: cursor_ = length; return true;
    case keys::CtrlLeft: cursor_ = WordLeft(); return true;
    case keys::CtrlRight: cursor_ = WordRight(); return true;
    case keys::Del: DeleteRange(cursor_, cursor_ + 1); return true;
    case keys::CtrlEnd: DeleteRange(cursor_, length); return true;
    case keys::CtrlHome: DeleteRange(0, cursor_); return true;
    case keys::Ins: insert_ = !insert_; return true;
    case keys::F1: return true;
    default: break;
  }
  if (ScanCode(key) == ScanCode(keys::Backspace)) {  // Backspace, Ctrl-Backspace
    if (cursor_ > 0) DeleteRange(cursor_ - 1, cursor_);
    return true;
  }
  switch (CharCode(key)) {
    case Ctrl('S'): cursor_ = std::max(cursor_ - 1, 0); return true;
    case Ctrl('D'): cursor_ = std::min(cursor_ + 1, length); return true;
    case Ctrl('A'): cursor_ = WordLeft(); return true;
    case Ctrl('F'): cursor_ = WordRight(); return true;
    case Ctrl('H'): if (cursor_ > 0) DeleteRange(cursor_ - 1, cursor_); return true;
    case Ctrl('G'): DeleteRange(cursor_, cursor_ + 1); return true;
    case Ctrl('T'): DeleteRange(cursor_, WordRight()); return true;
    case Ctrl('Y'): DeleteRange(0, length); return true;
    case Ctrl('V'): insert_ = !insert_; return true;
    case Ctrl('R'): text_ = original_, cursor_ = static_cast<int>(text_.size()); return true;
    case Ctrl('Q'): afterControlQ_ = true; return true;
    case Ctrl('P'): afterControlP_ = controlCharsAllowed_; return true;
    default: return CharCode(key) < 32;  // other control keys do nothing
  }
}

void FieldEdit::InsertCharacter(uint8_t character) {
  const auto at = static_cast<std::size_t>(cursor_);
  if (insert_) {
    if (static_cast<int>(text_.size()) >= maxLength_) return;
    text_.insert(at, 1, static_cast<char>(character));
  } else {
    if (at >= text_.size()) {
      if (static_cast<int>(text_.size()) >= maxLength_) return;
      text_.push_back(static_cast<char>(character));
    } else {
      text_[at] = static_cast<char>(character);
    }
  }
  ++cursor_;
}

void FieldEdit::DeleteRange(int from, int to) {
  to = std::min(to, static_cast<int>(text_.size()));
  if (from >= to) return;
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  cursor_ = from;
}

// The start of the word that begins before the cursor.
int FieldEdit::WordLeft() const {
  int at = cursor_;
  while (at > 0 && text_[static_cast<std::size_t>(at - 1)] == ' ') --at;
  while (at > 0 && text_[static_cast<std::size_t>(at - 1)] != ' ') --at;
  return at;
}

// The start of the next word, or the end of the text.
int FieldEdit::WordRight() const {
  const int length = static_cast<int>(text_.size());
  int at = cursor_;
  while (at < length && text_[static_cast<std::size_t>(at)] != ' ') ++at;
  while (at < length && text_[static_cast<std::size_t>(at)] == ' ') ++at;
  return at;
}

void DrawField(ScreenModel& screen, const LineEditorState& editor, const FieldPlace& place, const FieldEdit& edit,
               int& scroll) {
  const int cols = screen.cols;
  const int fieldCol = place.col + static_cast<int>(place.prompt.size());
  const int width = std::clamp(std::min(place.width, cols - fieldCol + 1), 0, limits::MaxStringLength);
  const int cursor = edit.Cursor();
  if (cursor < scroll) scroll = cursor;
  if (width > 0 && cursor > scroll + width - 1) scroll = cursor - width + 1;

  screen.PutText(place.prompt, place.row, place.col, editor.promptAttr);
  const std::string& text = edit.Text();
  for (int i = 0; i < width; ++i) {
    const auto at = static_cast<std::size_t>(scroll + i);
    uint8_t ch = at < text.size() ? static_cast<uint8_t>(text[at]) : ' ';
    uint8_t attr = editor.fieldAttr;
    if (ch < 32) {
      ch = static_cast<uint8_t>(ch + 64);
      attr = editor.ctrlAttr;
    }
    screen.PutText(std::string_view(reinterpret_cast<const char*>(&ch), 1), place.row, fieldCol + i, attr);
  }
  screen.cursor = {true, place.row, std::min(fieldCol + cursor - scroll, cols),
                   edit.InsertMode() ? CursorShape::Block : CursorShape::Underline};
}

}  // namespace selfdoc
