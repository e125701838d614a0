// A character's place in a text the packer reads: its line and its column, both from 1, the
// column counting characters. Every message about an input names it.
#pragma once

namespace selfdoc {

struct InputPosition {
  int line = 1;
  int column = 1;
  friend bool operator==(const InputPosition&, const InputPosition&) = default;
};

}  // namespace selfdoc
