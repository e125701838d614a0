// The file system question the loader asks before it opens the program's file.
#pragma once

#include <string>

namespace selfdoc {

// True when the name is an existing entry that is not a directory.
bool FileIsPresent(const std::string& name);

}  // namespace selfdoc
