// The running program's own file and the file system questions the loader asks.
#pragma once

#include <string>

namespace selfdoc {

// The running program's own file, or "" when the system gives none.
std::string ProgramPath();
// True when the name is an existing entry that is not a directory.
bool FileIsPresent(const std::string& name);

}  // namespace selfdoc
