// The keyboard and the console as the viewer's logic uses them: Ctrl-Break is recorded here and
// acted on at the next console write.
#pragma once

#include <string_view>

#include "text/keys.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Blocks until a key is available and returns its key word; a Ctrl-Break gives 0 and, while
// recording is on, is recorded.
KeyWord GetKey(Session& session);

// Writes text on the console at its cursor. A recorded Ctrl-Break is acted on first: the keys
// typed ahead are dropped, "^C" and a line end are written and the program ends with code 255.
void ConsoleWrite(Session& session, std::string_view text);
void ConsoleWriteLine(Session& session, std::string_view text);
// The end of the run's console: brings the screen up to date and acts on a recorded Ctrl-Break.
void CloseConsole(Session& session);

}  // namespace selfdoc
