// Which file an open descriptor is: its device and inode, the same through every name and link.
#pragma once

#include <optional>

#include "base/byte_io.hpp"

namespace selfdoc {

// None when the system cannot say.
std::optional<FileIdentity> IdentityOf(int fd);

}  // namespace selfdoc
