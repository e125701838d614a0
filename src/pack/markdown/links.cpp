#include "pack/markdown/links.hpp"

#include <algorithm>

#include "pack/markdown/indent.hpp"

namespace selfdoc {

std::string NoteMark(int number) { return "[" + std::to_string(number) + "]"; }

int LinkList::Number(std::string_view url, InputPosition where) {
  if (const auto found = numbers_.find(url); found != numbers_.end()) return found->second;
  addresses_.push_back(toGlyphs_(url, where));
  const int number = static_cast<int>(addresses_.size());
  numbers_.emplace(std::string(url), number);
  return number;
}

PageLines LinkList::LayOut(int width) const {
  const int markWidth = static_cast<int>(NoteMark(static_cast<int>(addresses_.size())).size()) + 1;
  const bool hang = HasRoomToIndent(width, markWidth, width);
  PageLines notes;
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    std::string mark = NoteMark(static_cast<int>(i) + 1) + " ";
    mark.insert(0, static_cast<std::size_t>(markWidth) - mark.size(), ' ');
    InlineText address;
    if (!hang) address.Append(mark);
    address.Append(addresses_[i]);
    PageLines lines = WrapText(address, hang ? width - markWidth : width);
    if (hang) lines = Prefixed(std::move(lines), mark, std::string(static_cast<std::size_t>(markWidth), ' '));
    notes.insert(notes.end(), lines.begin(), lines.end());
  }
  return notes;
}

}  // namespace selfdoc
