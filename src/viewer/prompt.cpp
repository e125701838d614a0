#include "viewer/prompt.hpp"

#include "viewer/line_editor.hpp"

namespace selfdoc {

bool PromptBottomLine(Session& session, std::string_view prompt, std::string& text, int maxLength, int fieldWidth) {
  const int row = session.ScreenRows();
  session.display().PutText(std::string(static_cast<std::size_t>(session.ScreenCols()), ' '), row, 1,
                            session.view.BarAttr);
  EditField(session, session.LineEditor, prompt, row, 1, maxLength, fieldWidth, text);
  return (ExitCommand(session.LineEditor) & 0xFF) == editor_exit::Accepted;
}

}  // namespace selfdoc
