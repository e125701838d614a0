#include "pack/markdown/links.hpp"

#include <algorithm>

#include "pack/markdown/text_width.hpp"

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
  const int numberWidth = TextWidth(NoteMark(static_cast<int>(addresses_.size())));
  PageLines notes;
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    const std::string mark = PaddedLeft(NoteMark(static_cast<int>(i) + 1), numberWidth);
    const std::string& address = addresses_[i];
    if (numberWidth + 1 + TextWidth(address) <= width) {
      notes.push_back(mark + " " + address);
      continue;
    }
    notes.push_back(mark);
    InlineText whole;
    whole.Append(address);
    whole.KeepLastWordWhole();
    const PageLines lines = WrapText(whole, width);
    notes.insert(notes.end(), lines.begin(), lines.end());
  }
  return notes;
}

}  // namespace selfdoc
