/*
 * Runs the line editor on the last screen row and turns its exit command into a yes or no.
 */
#include "viewer/prompt.hpp"

#include "viewer/line_editor.hpp"
#include "viewer/navigation.hpp"

namespace selfdoc {

namespace {

// Blanks the last row in BarAttr and gives its number.
int ClearBottomRow(Session& session) {
  const int row = session.ScreenRows();
  session.screen.PutText(std::string(static_cast<std::size_t>(session.ScreenCols()), ' '), row, 1, session.view.BarAttr);
  return row;
}

}  // namespace

bool PromptBottomLine(Session& session, std::string_view prompt, std::string& text, int maxLength, int fieldWidth) {
  const int row = ClearBottomRow(session);
  const auto afterResize = [&session] {
    // This order matters: FollowScreenSize draws the status line on the last row, which must then
    // be blanked for the field.
    FollowScreenSize(session);
    return ClearBottomRow(session);
  };
  EditField(session, session.LineEditor, prompt, row, 1, maxLength, fieldWidth, text, afterResize);
  return (ExitCommand(session.LineEditor) & 0xFF) == editor_exit::Accepted;
}

}  // namespace selfdoc
