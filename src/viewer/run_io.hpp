// The keyboard, the display and the console as the viewer's logic uses them, and the end of the
// run: the screen is shown whenever a key is waited for, and Ctrl-Break is recorded here and acted
// on at the next console write, the last of which is the end's.
#pragma once

#include <string_view>

#include "base/runtime_error.hpp"
#include "viewer/ports.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

// Blocks until the keyboard delivers an event and returns it. The screen is presented before the
// wait, and only when no event has arrived. A resize resizes the session's screen (blank, to be
// drawn again); a Ctrl-Break (key word 0) is recorded.
KeyEvent GetKey(Session& session);

// What a reader of the keyboard does with each kind of event.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  // A key word; true when the reading ends with it.
  virtual bool Key(KeyWord key) = 0;
  // Characters that arrived as text, one typed or a paste, in the document's encoding (code page
  // 437 leaves out those it has no glyph for: possibly none are left).
  virtual void Text(std::string_view characters) = 0;
  // The screen has taken a new size: it is blank, to be drawn again.
  virtual void Resized() = 0;
};

// Reads events with GetKey and hands each to `handler` by its kind, until a key ends the reading.
// The key loop and the prompt's field both read the keyboard through it.
void ReadInput(Session& session, InputHandler& handler);

// Writes text on the console at its cursor. A recorded Ctrl-Break is acted on first: the keys
// typed ahead are dropped, "^C" and a line end are written and the run ends with code 255.
void ConsoleWrite(Session& session, std::string_view text);
void ConsoleWriteLine(Session& session, std::string_view text);

// The one end of the run, whichever way it ends: the screen brought up to date and the console
// closed, which acts on a recorded Ctrl-Break (then the exit code is 255 and no report follows);
// the terminal given back; the run-time error's report, when `error` is one, on the standard
// output; and the process ended with the exit code.
[[noreturn]] void EndRun(Session& session, int exitCode, const RuntimeError* error = nullptr);

}  // namespace selfdoc
