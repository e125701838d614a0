/*
 * Borrows the bottom row for editing, blanking it whole so no old text shows beside the field;
 * only the exit command's low byte decides acceptance.
 */
#include "search_print/prompt.hpp"

#include "app/state.hpp"
#include "platform/line_editor.hpp"
#include "platform/screen.hpp"

namespace selfdoc {

bool PromptBottomLine(std::string_view prompt, std::string& text, int maxLength, int fieldWidth) {
  PutText(std::string(ScreenCols(), ' '), ScreenRows(), 1, State.BarAttr);
  EditField(State.LineEditor, prompt, ScreenRows(), 1, maxLength, fieldWidth, text);
  return (ExitCommand(State.LineEditor) & 0xFF) == editor_exit::Accepted;
}

}  // namespace selfdoc
