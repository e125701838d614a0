// GitHub's emoji shortcodes (":tada:"), from GitHub's own list (third_party/gemoji), whose table
// is made from that data at build time (cmake/EmojiTable.cmake).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace selfdoc {

struct EmojiShortcode {
  std::string_view name;   // the shortcode between its colons
  std::string_view emoji;  // UTF-8
};

// Every shortcode, sorted by name.
std::span<const EmojiShortcode> EmojiShortcodes();

// The emoji of the shortcode `name` (without its colons), if GitHub has it.
std::optional<std::string_view> EmojiOf(std::string_view name);

}  // namespace selfdoc
