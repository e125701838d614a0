#include "viewer/prompt.hpp"

#include "viewer/navigation.hpp"
#include "viewer/run_io.hpp"

namespace selfdoc {
namespace {

// Blanks the last row in BarAttr and gives its number.
int ClearBottomRow(Session& session) {
  const int row = session.ScreenRows();
  session.screen.PutText(std::string(static_cast<std::size_t>(session.ScreenCols()), ' '), row, 1, session.view.BarAttr);
  return row;
}

// The field as the keyboard's events edit it, drawn again after each of them.
class FieldInput final : public InputHandler {
 public:
  FieldInput(Session& session, const LineEditorState& editor, FieldPlace place, FieldEdit& edit,
             const FieldRowAfterResize& afterResize)
      : session_(session), editor_(editor), place_(place), edit_(edit), afterResize_(afterResize) {
    Draw();
  }

  bool Key(KeyWord key) override {
    if (key == keys::Break) session_.breakRecorded = false;
    outcome_ = edit_.HandleKey(key);
    if (outcome_ != FieldEdit::Outcome::Editing) return true;
    Draw();
    return false;
  }

  void Text(std::string_view characters) override {
    edit_.TypeText(characters);
    Draw();
  }

  void Resized() override {
    place_.row = afterResize_();
    Draw();
  }

  FieldEdit::Outcome Outcome() const { return outcome_; }

 private:
  void Draw() { DrawField(session_.screen, editor_, place_, edit_, scroll_); }

  Session& session_;
  const LineEditorState& editor_;
  FieldPlace place_;
  FieldEdit& edit_;
  const FieldRowAfterResize& afterResize_;
  int scroll_ = 0;
  FieldEdit::Outcome outcome_ = FieldEdit::Outcome::Editing;
};

}  // namespace

FieldEdit::Outcome EditField(Session& session, const LineEditorState& editor, FieldPlace place, int maxLength,
                             std::string& text, const FieldRowAfterResize& afterResize) {
  const Cursor cursorBefore = session.screen.cursor;
  FieldEdit edit(text, maxLength, ControlCharactersShowApart(editor), session.document.Encoding);
  FieldInput input(session, editor, place, edit, afterResize);
  ReadInput(session, input);
  if (input.Outcome() == FieldEdit::Outcome::Accepted) text = edit.AcceptedText();
  session.screen.cursor = cursorBefore;
  return input.Outcome();
}

bool PromptBottomLine(Session& session, std::string_view prompt, std::string& text, int maxLength, int fieldWidth) {
  const int row = ClearBottomRow(session);
  const auto afterResize = [&session] {
    FollowScreenSize(session);
    return ClearBottomRow(session);
  };
  const FieldPlace place{prompt, row, 1, fieldWidth};
  return EditField(session, session.LineEditor, place, maxLength, text, afterResize) == FieldEdit::Outcome::Accepted;
}

}  // namespace selfdoc
