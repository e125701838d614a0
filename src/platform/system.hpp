// The keyboard, the speaker, the console and the program's own file, as the viewer's logic calls
// them. Each forwards to the backend of the run (see backend.hpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/keyboard.hpp"

namespace selfdoc {

// Blocks until a key is available and returns its key word; a Ctrl-Break gives 0 and, while
// recording is on, is recorded.
KeyWord GetKey();

void ToneOn(int hertz);
void ToneOff();
void Pause(int milliseconds);

// The console's route: the screen service's own (true) or the system's ordinary text output.
extern bool DirectConsole;

// Writes text on the console at its cursor. A recorded Ctrl-Break is acted on first: the keys
// typed ahead are dropped, "^C" and a line end are written and the program ends with code 255.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
// Brings the screen up to date and closes the console streams, acting on a recorded Ctrl-Break.
void CloseConsole();

// Ctrl-Break recording: on for the whole run except while the line editor runs.
bool BreakRecorded();
void SetBreakRecorded(bool recorded);
void SetBreakRecording(bool on);

// The running program's file, or "" when the system gives none.
std::string ProgramPath();
// When ProgramPath is "": the name the program was started by.
std::string ProgramStartName();
// True when the name is an existing entry that is not a directory.
bool FileIsPresent(const std::string& name);
// A file name as code page 437 text, for messages (UTF-8 names decoded, the rest as "?").
std::string FileNameAsText(const std::string& name);

}  // namespace selfdoc
