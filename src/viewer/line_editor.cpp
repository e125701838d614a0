#include "viewer/line_editor.hpp"

#include <algorithm>

#include "base/limits.hpp"
#include "base/utf8.hpp"
#include "viewer/line_cells.hpp"

namespace selfdoc {
namespace {

// The low five bits are the same for both cases of a letter and its control key: 'S' (0x53) gives
// 0x13.
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

bool IsTextCharacter(uint8_t c) { return (c >= 32 && c <= 126) || c >= 128; }

}  // namespace

void CreateLineEditor(LineEditorState& editor) { editor = LineEditorState{}; }

void SetFieldAttr(LineEditorState& editor, uint8_t attr) { editor.fieldAttr = attr; }

void SetPromptAttr(LineEditorState& editor, uint8_t attr) { editor.promptAttr = attr; }

bool ControlCharactersShowApart(const LineEditorState& editor) { return editor.fieldAttr != editor.ctrlAttr; }

FieldEdit::FieldEdit(std::string_view text, int maxLength, bool controlCharsAllowed, TextEncoding encoding)
    : encoding_(encoding),
      original_(Split(text)),
      text_(original_),
      maxLength_(std::max(maxLength, 0)),
      controlCharsAllowed_(controlCharsAllowed),
      cursor_(Length()) {}

FieldEdit::Characters_ FieldEdit::Split(std::string_view text) const {
  Characters_ characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = encoding_ == TextEncoding::Utf8 ? NextCharacter(text, at).length : 1;
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

int FieldEdit::Width(const std::string& character) const {
  return encoding_ == TextEncoding::Utf8 ? NextCharacter(character, 0).width : 1;
}

int FieldEdit::Columns() const {
  int columns = 0;
  for (const std::string& character : text_) columns += Width(character);
  return columns;
}

std::string FieldEdit::Text() const {
  std::string text;
  for (const std::string& character : text_) text += character;
  return text;
}

std::string FieldEdit::AcceptedText() const {
  const auto blank = [](const std::string& character) { return character == " "; };
  const auto first = std::find_if_not(text_.begin(), text_.end(), blank);
  const auto last = std::find_if_not(text_.rbegin(), text_.rend(), blank).base();
  std::string text;
  for (auto character = first; character < last; ++character) text += *character;
  return text;
}

FieldEdit::Outcome FieldEdit::HandleKey(KeyWord key) {
  // Ctrl-P only announces the next key, which still counts as the first.
  const bool firstKey = firstKey_;
  firstKey_ = firstKey_ && CharCode(key) == Ctrl('P') && controlCharsAllowed_ && !afterControlP_;
  if (afterControlP_) {
    afterControlP_ = false;
    if (CharCode(key) != 0) {
      if (firstKey) text_.clear(), cursor_ = 0;
      InsertCharacter(std::string(1, static_cast<char>(CharCode(key))));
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
    InsertCharacter(std::string(1, static_cast<char>(character)));
  }
  return Outcome::Editing;
}

// A mark that comes on its own joins the character before the cursor, as it would have in a line.
void FieldEdit::TypeText(std::string_view characters) {
  if (characters.empty()) return;
  if (firstKey_) text_.clear(), cursor_ = 0;
  firstKey_ = afterControlP_ = afterControlQ_ = false;
  for (const std::string& character : Split(characters)) {
    const bool joins = encoding_ == TextEncoding::Utf8 && cursor_ > 0 &&
                       CodePointWidth(DecodeUtf8(character).codePoint) == 0;
    if (joins) {
      text_[static_cast<std::size_t>(cursor_ - 1)] += character;
    } else {
      InsertCharacter(character);
    }
  }
}

// Ctrl-Q followed by a letter or its control key.
bool FieldEdit::HandleControlQ(KeyWord key) {
  switch (CharCode(key) & 0x1F) {
    case Ctrl('S'): cursor_ = 0; return true;
    case Ctrl('D'): cursor_ = Length(); return true;
    case Ctrl('Y'): DeleteRange(cursor_, Length()); return true;
    case Ctrl('L'): text_ = original_, cursor_ = Length(); return true;
    default: return false;
  }
}

bool FieldEdit::HandleCommandKey(KeyWord key) {
  const int length = Length();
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
    case Ctrl('R'): text_ = original_, cursor_ = Length(); return true;
    case Ctrl('Q'): afterControlQ_ = true; return true;
    case Ctrl('P'): afterControlP_ = controlCharsAllowed_; return true;
    default: return CharCode(key) < 32;  // other control keys do nothing
  }
}

// The text never takes more columns than its maximum length: a character that would make it
// longer is not taken.
void FieldEdit::InsertCharacter(const std::string& character) {
  const auto at = static_cast<std::size_t>(cursor_);
  const int width = Width(character);
  if (insert_ || at >= text_.size()) {
    if (Columns() + width > maxLength_) return;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(at), character);
  } else {
    if (Columns() - Width(text_[at]) + width > maxLength_) return;
    text_[at] = character;
  }
  ++cursor_;
}

void FieldEdit::DeleteRange(int from, int to) {
  to = std::min(to, Length());
  if (from >= to) return;
  text_.erase(text_.begin() + from, text_.begin() + to);
  cursor_ = from;
}

// The start of the word that begins before the cursor.
int FieldEdit::WordLeft() const {
  int at = cursor_;
  while (at > 0 && text_[static_cast<std::size_t>(at - 1)] == " ") --at;
  while (at > 0 && text_[static_cast<std::size_t>(at - 1)] != " ") --at;
  return at;
}

// The start of the next word, or the end of the text.
int FieldEdit::WordRight() const {
  const int length = Length();
  int at = cursor_;
  while (at < length && text_[static_cast<std::size_t>(at)] != " ") ++at;
  while (at < length && text_[static_cast<std::size_t>(at)] == " ") ++at;
  return at;
}

namespace {

// The cell of a character of the field: a control character as the letter 64 above it, in the
// control attribute; the rest as a line shows it.
Cell FieldCell(const std::string& character, bool utf8, const LineEditorState& editor) {
  const auto byte = static_cast<uint8_t>(character[0]);
  if (byte < 32) return GlyphCell(static_cast<uint8_t>(byte + 64), editor.ctrlAttr);
  if (!utf8) return GlyphCell(byte, editor.fieldAttr);
  return CharacterCell(character, NextCharacter(character, 0), editor.fieldAttr);
}

}  // namespace

void DrawField(ScreenModel& screen, const LineEditorState& editor, const FieldPlace& place, const FieldEdit& edit,
               int& scroll) {
  const int cols = screen.cols;
  const int fieldCol = place.col + static_cast<int>(place.prompt.size());
  const int width = std::clamp(std::min(place.width, cols - fieldCol + 1), 0, limits::MaxStringLength);
  const std::vector<std::string>& characters = edit.Characters();
  const int cursor = edit.Cursor();
  const auto columnsBetween = [&](int from, int to) {
    int columns = 0;
    for (int i = from; i < to; ++i) columns += edit.Width(characters[static_cast<std::size_t>(i)]);
    return columns;
  };
  if (cursor < scroll) scroll = cursor;
  while (width > 0 && scroll < cursor && columnsBetween(scroll, cursor) > width - 1) ++scroll;

  screen.PutText(place.prompt, place.row, place.col, editor.promptAttr);
  const bool utf8 = edit.Encoding() == TextEncoding::Utf8;
  std::vector<Cell> cells(static_cast<std::size_t>(width), BlankCell(editor.fieldAttr));
  int col = 0;
  for (std::size_t i = static_cast<std::size_t>(scroll); i < characters.size() && col < width; ++i) {
    const Cell cell = FieldCell(characters[i], utf8, editor);
    const int cellWidth = (cell.flags & Cell::Wide) ? 2 : 1;
    if (col + cellWidth > width) break;
    cells[static_cast<std::size_t>(col)] = cell;
    if (cellWidth == 2) cells[static_cast<std::size_t>(col + 1)] = Cell("", editor.fieldAttr, Cell::WideContinued);
    col += cellWidth;
  }
  screen.PutCells(cells, place.row, fieldCol);
  screen.cursor = {true, place.row, std::min(fieldCol + columnsBetween(scroll, cursor), cols),
                   edit.InsertMode() ? CursorShape::Block : CursorShape::Underline};
}

}  // namespace selfdoc
