// The viewer's spine: start-up, the key loop that runs the command bound to each key, and exit.
#pragma once

#include <string_view>

#include "viewer/session.hpp"

namespace selfdoc {

// Start-up: reads the switch "/B" from the command tail, loads the document and draws the first
// page. May end the program (a load failure).
void InitViewer(Session& session, std::string_view commandTail);
// Reads key words and runs the command that the command table binds to each scan code, until a
// key word that carries character 27, or Alt-X, has been dispatched. Text (typed or pasted) runs
// no command and beeps; a resize lays the screen out again.
void RunKeyLoop(Session& session);
// A 1000 Hz tone for 25 milliseconds, which sounds by itself: the key loop goes on at once, and
// keys typed meanwhile do not wait behind it.
void Beep(Session& session);

// A whole run of the viewer on the session's ports, from start-up to its end (EndRun), which ends
// the process through the ProgramEnd port with the exit code: 0 after Esc or Alt-X. A run-time
// error's report is written to the standard output once the terminal is given back.
[[noreturn]] void RunViewer(Session& session, std::string_view commandTail);

// A run where there is no screen to show the document on: the document is loaded as for the
// viewer ("Working ..." aside), its failures ending the run as they do there, and its text goes to
// `standardOutput` (WriteDocumentText); the run then ends with 0, also when the reader of the text
// has gone away.
[[noreturn]] void RunTextViewer(Session& session, bool utf8, ByteSink& standardOutput);

}  // namespace selfdoc
