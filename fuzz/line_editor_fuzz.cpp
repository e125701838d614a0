// The line editor on arbitrary key words, alone and on a headless screen: the text never grows
// beyond its maximum length, the cursor stays within the text and inside the field, and nothing
// is drawn outside the prompt row's prompt and field.
//
// Input: maximum length, text length, flags (bit 0: control characters allowed, bit 1: the
// "DEVICE: " prompt instead of "FIND: ", bit 2: a UTF-8 document), screen columns, field width,
// the text, then key words of two bytes each, low byte first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "headless_ports.hpp"
#include "screen/screen.hpp"
#include "viewer/line_editor.hpp"
#include "viewer/prompt.hpp"
#include "viewer/session.hpp"

namespace {

using namespace selfdoc;

struct EditorInput {
  int maxLength;
  bool controlCharsAllowed;
  bool devicePrompt;
  TextEncoding encoding;
  int cols;
  int fieldWidth;
  std::string text;
  std::vector<KeyWord> keys;
};

constexpr std::size_t HeaderSize = 5;

EditorInput ParseInput(std::span<const uint8_t> bytes) {
  EditorInput input;
  input.maxLength = bytes[0];
  input.controlCharsAllowed = (bytes[2] & 1) != 0;
  input.devicePrompt = (bytes[2] & 2) != 0;
  input.encoding = (bytes[2] & 4) != 0 ? TextEncoding::Utf8 : TextEncoding::Cp437;
  input.cols = std::max<int>(bytes[3], 1);
  input.fieldWidth = bytes[4];
  const std::size_t wantedLength = bytes[1];
  bytes = bytes.subspan(HeaderSize);
  const std::size_t textLength = std::min(bytes.size(), wantedLength);
  input.text.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(textLength));
  bytes = bytes.subspan(textLength);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    input.keys.push_back(static_cast<KeyWord>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return input;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

// The columns an editor's text takes: a byte each in code page 437, a wide character two in UTF-8.
int Columns(const FieldEdit& edit) {
  int columns = 0;
  for (const std::string& character : edit.Characters()) columns += edit.Width(character);
  return columns;
}

// The editing alone, from a text within the maximum length.
void EditAlone(const EditorInput& input) {
  const std::string start = input.text.substr(0, static_cast<std::size_t>(input.maxLength));
  FieldEdit edit(start, input.maxLength, input.controlCharsAllowed, input.encoding);
  for (const KeyWord key : input.keys) {
    const FieldEdit::Outcome outcome = edit.HandleKey(key);
    Check(Columns(edit) <= std::max(input.maxLength, Columns(FieldEdit(start, 0, false, input.encoding))));
    Check(edit.Cursor() >= 0 && edit.Cursor() <= static_cast<int>(edit.Characters().size()));
    if (outcome != FieldEdit::Outcome::Editing) return;
  }
}

constexpr int Rows = 2;
const Cell Untouched{"z", 0x4F};

// The editor on a screen, as a prompt on the last row; the entering text may be longer than the
// maximum length, as a device name is on a very narrow screen.
void EditOnScreen(const EditorInput& input) {
  HeadlessPorts backend;
  Session session(backend.AsPorts(), ScreenModel(Rows, input.cols, false));
  session.document.Encoding = input.encoding;
  ScreenModel& screen = session.screen;
  std::fill(screen.cells.begin(), screen.cells.end(), Untouched);
  screen.cursor.visible = false;

  LineEditorState editor;
  CreateLineEditor(editor);
  const uint8_t fieldAttr = input.controlCharsAllowed ? 0x70 : 0x07;
  SetFieldAttr(editor, fieldAttr);
  SetPromptAttr(editor, fieldAttr);

  const std::string prompt = input.devicePrompt ? "DEVICE: " : "FIND: ";
  const int fieldCol = 1 + static_cast<int>(prompt.size());
  const int fieldLast = std::min(fieldCol + input.fieldWidth - 1, input.cols);
  backend.keys.assign(input.keys.begin(), input.keys.end());
  // Two Escs end any edit: the first may be taken by Ctrl-P or Ctrl-Q.
  backend.keys.push_back(keys::Esc);
  backend.keys.push_back(keys::Esc);
  backend.onKeyRequest = [&] {
    const Cursor& cursor = backend.screen.cursor;  // as presented
    Check(cursor.visible && cursor.row == Rows);
    Check(cursor.col >= 1 && cursor.col <= input.cols);
    if (fieldLast >= fieldCol) Check(cursor.col >= fieldCol && cursor.col <= fieldLast);
  };

  std::string text = input.text;
  const FieldEdit::Outcome outcome =
      EditField(session, editor, {prompt, Rows, 1, input.fieldWidth}, input.maxLength, text, [] { return Rows; });

  const int widest = std::max(Columns(FieldEdit(input.text, 0, false, input.encoding)), input.maxLength);
  if (outcome == FieldEdit::Outcome::Cancelled) Check(text == input.text);
  Check(Columns(FieldEdit(text, 0, false, input.encoding)) <= widest);
  Check(!screen.cursor.visible);
  for (int col = 1; col <= input.cols; ++col) Check(screen.At(1, col) == Untouched);
  for (int col = std::max(fieldLast, fieldCol - 1) + 1; col <= input.cols; ++col) {
    Check(screen.At(Rows, col) == Untouched);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < HeaderSize) return 0;
  const EditorInput input = ParseInput(std::span<const uint8_t>(data, size));
  EditAlone(input);
  EditOnScreen(input);
  return 0;
}
