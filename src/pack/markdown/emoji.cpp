#include "pack/markdown/emoji.hpp"

#include <algorithm>

namespace selfdoc {

std::optional<std::string_view> EmojiOf(std::string_view name) {
  const std::span<const EmojiShortcode> table = EmojiShortcodes();
  const auto found = std::lower_bound(table.begin(), table.end(), name,
                                      [](const EmojiShortcode& entry, std::string_view wanted) { return entry.name < wanted; });
  if (found == table.end() || found->name != name) return std::nullopt;
  return found->emoji;
}

}  // namespace selfdoc
