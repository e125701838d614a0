// The prompt on the bottom line, where the status line normally stands, and the field it edits.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "viewer/line_editor.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Blanks the last row in BarAttr and lets the user edit `text` after `prompt`; true when the user
// accepted (Enter). A length or width below zero (a very narrow screen) counts as zero, and the
// field never reaches past the row. The caller redraws the status line when it is done.
bool PromptBottomLine(Session& session, std::string_view prompt, std::string& text, int maxLength, int fieldWidth);

// Called when the screen has taken a new size while a field is edited: draws the screen around
// the field again and gives the row the field stands on now.
using FieldRowAfterResize = std::function<int()>;

// Edits `text` in the field at `place`, keeping it within `maxLength` characters, until Enter
// (Accepted: the text, trimmed of blanks, is written back) or Esc or Ctrl-Break (Cancelled: it
// keeps its value). The cursor is shown in the field and put back as it was after. Keys come one
// at a time from the session's keyboard; a Ctrl-Break here is not recorded, and wipes out one
// recorded before. After a resize the field is drawn again on the row `afterResize` gives, its
// text and cursor kept and its width clamped to the row.
FieldEdit::Outcome EditField(Session& session, const LineEditorState& editor, FieldPlace place, int maxLength,
                             std::string& text, const FieldRowAfterResize& afterResize);

}  // namespace selfdoc
