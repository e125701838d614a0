// Text as the Windows API takes it (UTF-16) and as the rest of the program holds names (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace selfdoc {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace selfdoc
