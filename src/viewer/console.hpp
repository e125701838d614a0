// The keyboard, the display and the console as the viewer's logic uses them: the screen is shown
// whenever a key is waited for, and Ctrl-Break is recorded here and acted on at the next console
// write.
#pragma once

#include <string_view>

#include "viewer/ports.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Blocks until the keyboard delivers an event and returns it. The screen is presented before the
// wait, and only when no event has arrived. A resize resizes the session's screen (blank, to be
// drawn again); a Ctrl-Break (key word 0) is, while recording is on, recorded.
KeyEvent GetKey(Session& session);

// Writes text on the console at its cursor. A recorded Ctrl-Break is acted on first: the keys
// typed ahead are dropped, "^C" and a line end are written and the program ends with code 255.
void ConsoleWrite(Session& session, std::string_view text);
void ConsoleWriteLine(Session& session, std::string_view text);
// The end of the run's console: brings the screen up to date and acts on a recorded Ctrl-Break.
void CloseConsole(Session& session);

}  // namespace selfdoc
