// The prompt on the bottom line, where the status line normally stands.
#pragma once

#include <string>
#include <string_view>

#include "viewer/session.hpp"

namespace selfdoc {

// Blanks the last row in BarAttr and lets the user edit `text` after `prompt`; true when the user
// accepted (Enter). A length or width below zero (a very narrow screen) counts as zero, and the
// field never reaches past the row. The caller redraws the status line when it is done.
bool PromptBottomLine(Session& session, std::string_view prompt, std::string& text, int maxLength, int fieldWidth);

}  // namespace selfdoc
