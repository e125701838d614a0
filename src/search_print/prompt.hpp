// The prompt on the bottom line, where the status line normally stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selfdoc {

// Blanks the last row in BarAttr and lets the user edit `text` after `prompt`; true when the user
// accepted (Enter). The caller redraws the status line when it is done.
bool PromptBottomLine(std::string_view prompt, std::string& text, uint8_t maxLength, uint8_t fieldWidth);

}  // namespace selfdoc
