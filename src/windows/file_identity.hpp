// Which file an open handle is: its volume's serial number and its file index, the same through
// every name and link.
#pragma once

#include "windows/windows_api.hpp"

#include <optional>

#include "base/byte_io.hpp"

namespace selfdoc {

// None for what is no file (a console, a pipe) and when the system cannot say. Its device is 0
// where the system gives the file's index but not its volume.
std::optional<FileIdentity> IdentityOf(HANDLE handle);

// True when both are one file: the same index on the same volume, or the same index where a
// volume is not known.
bool IsSameFile(const FileIdentity& first, const FileIdentity& second);

}  // namespace selfdoc
