// The one error of the packer: a message for the user, already naming the file (and, for text,
// the line and column) it is about.
#pragma once

#include <stdexcept>

namespace selfdoc {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace selfdoc
