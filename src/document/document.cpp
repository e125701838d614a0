#include "document/document.hpp"

#include <algorithm>
#include <utility>

namespace selfdoc {

Document::Document(const DocHead& head, MemoryBlock data)
    : BodyAttr(head.BodyAttr),
      BarAttr(head.BarAttr),
      LineCount(static_cast<int>(head.LineCount)),
      DataSize(head.DataSize),
      Encoding(head.Encoding),
      DocData(std::move(data)),
      checkpoints_{LinePlace{}} {}

const uint8_t* Document::Line(int line) { return DocData.get() + LineOffset(line); }

std::size_t Document::LineOffset(int line) { return PlaceOf(line).offset; }

int Document::LineHolding(std::size_t offset, int first) {
  LinePlace place = PlaceOf(first);
  // The last checkpoint at or before the offset, where it lies beyond the line of `first`.
  const auto checkpoint = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                           [](std::size_t at, const LinePlace& known) { return at < known.offset; });
  if (checkpoint != checkpoints_.begin() && std::prev(checkpoint)->line > place.line) place = *std::prev(checkpoint);
  const auto size = static_cast<std::size_t>(DataSize);
  while (place.line < LastEntry()) {
    // The lines the data runs out before all begin at its end.
    if (place.offset == size) {
      place = Walk(place, LastEntry());
      break;
    }
    const LinePlace next = After(place);
    if (next.offset > offset) break;
    place = Reach(next);
  }
  last_ = place;
  return place.line;
}

void Document::BuildLineIndex(int lastLine) {
  lastLine = std::min(lastLine, LastEntry());
  if (lastLine > frontier_.line) Walk(frontier_, lastLine);
}

Document::LinePlace Document::PlaceOf(int line) {
  line = std::clamp(line, 1, LastEntry());
  LinePlace from = frontier_;
  if (line < frontier_.line) {
    const auto checkpoint = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), line,
                                             [](int wanted, const LinePlace& known) { return wanted < known.line; });
    from = *std::prev(checkpoint);
    if (last_.line <= line && last_.line > from.line) from = last_;
  }
  last_ = Walk(from, line);
  return last_;
}

Document::LinePlace Document::Walk(LinePlace place, int line) {
  const auto size = static_cast<std::size_t>(DataSize);
  while (place.line < line) {
    if (place.offset == size) {
      // Past the data's end every line begins there: no checkpoint is needed for them.
      place.line = line;
      if (line > frontier_.line) frontier_ = place;
      break;
    }
    place = Reach(After(place));
  }
  return place;
}

Document::LinePlace Document::After(const LinePlace& place) const {
  return {place.line + 1, StepLine(DocData.get(), static_cast<std::size_t>(DataSize), place.offset).next};
}

Document::LinePlace Document::Reach(const LinePlace& place) {
  if (place.line > frontier_.line) {
    frontier_ = place;
    const LinePlace& checkpoint = checkpoints_.back();
    if (place.line - checkpoint.line >= CheckpointLines || place.offset - checkpoint.offset >= CheckpointBytes) {
      checkpoints_.push_back(place);
    }
  }
  return place;
}

}  // namespace selfdoc
