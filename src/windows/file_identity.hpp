// Which file an open handle is: its volume's serial number and its file index, the same through
// every name and link.
#pragma once

#include "windows/windows_api.hpp"

#include <optional>

#include "base/byte_io.hpp"

namespace selfdoc {

// None for what is no file (a console, a pipe) and when the system cannot say.
std::optional<FileIdentity> IdentityOf(HANDLE handle);

}  // namespace selfdoc
