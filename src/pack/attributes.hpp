// Colour attributes as users write them: a byte in hexadecimal, or the PC colours by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selfdoc {

// "0x1E" or "1E"; or "[blinking] FG [on BG]" with the sixteen PC colour names (any case; BG is
// one of the first eight, black when left out). nullopt when the text is neither.
std::optional<uint8_t> ParseAttr(std::string_view text);

// The attribute in the words ParseAttr takes: "yellow on blue", "blinking white on red".
std::string DescribeAttr(uint8_t attr);

}  // namespace selfdoc
