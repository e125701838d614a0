// The pieces the packer's messages are made of, and the refusals of an input that name where it
// goes wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/stages.hpp"

namespace selfdoc {

// `text` with its control characters (C0, DEL, C1) and the bytes that are not UTF-8 written as
// \xNN or \uNNNN, safe to show on a terminal.
std::string EscapeControls(std::string_view text);

// "U+2014".
std::string CodePointText(char32_t codePoint);

// "1 line", "16,383 lines": the count with its thousands grouped, and the noun plural but for 1.
std::string Counted(int count, std::string_view noun);

// The items joined by ", ", then " and N more" for the `total` - items.size() left out.
std::string ListWithMore(const std::vector<std::string>& items, int total);

// Throws PackError "NAME:LINE:COLUMN: what".
[[noreturn]] void RefuseAt(std::string_view name, InputPosition at, const std::string& what);

// Throws PackError "NAME: a binary file, not text (what showed it)".
[[noreturn]] void RefuseBinary(std::string_view name, const std::string& shownBy);

}  // namespace selfdoc
