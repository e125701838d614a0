/*
 * Forwards keyboard, sound, console and program-name calls to the current backend, and carries a
 * Ctrl-Break from the key read to the console. GetKey only sets a flag; ConsoleWrite and
 * CloseConsole look at it and may end the program there. The file test and the name conversion
 * work without the backend.
 */
#include "platform/system.hpp"

#include <sys/stat.h>

#include "platform/backend.hpp"
#include "platform/cp437.hpp"
#include "platform/runtime_error.hpp"

namespace selfdoc {

bool DirectConsole = true;

namespace {
bool breakRecorded = false;
bool breakRecording = true;

void ActOnRecordedBreak() {
  if (!breakRecorded) return;
  // Cleared before the output and the exit, so a console call on the way out does not act on the
  // same break again.
  breakRecorded = false;
  CurrentBackend().FlushKeyboard();
  CurrentBackend().WriteConsole("^C\r\n", DirectConsole);
  EndProgram(255);
}
}  // namespace

KeyWord GetKey() {
  const KeyWord key = CurrentBackend().ReadKey();
  if (key == keys::Break && breakRecording) breakRecorded = true;
  return key;
}

void ToneOn(int hertz) { CurrentBackend().ToneOn(hertz); }
void ToneOff() { CurrentBackend().ToneOff(); }
void Pause(int milliseconds) { CurrentBackend().Pause(milliseconds); }

void ConsoleWrite(std::string_view text) {
  ActOnRecordedBreak();
  CurrentBackend().WriteConsole(text, DirectConsole);
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  CurrentBackend().WriteConsole("\r\n", DirectConsole);
}

void CloseConsole() {
  // Comes first because the next call may end the program.
  CurrentBackend().Present();
  ActOnRecordedBreak();
}

bool BreakRecorded() { return breakRecorded; }
void SetBreakRecorded(bool recorded) { breakRecorded = recorded; }
void SetBreakRecording(bool on) { breakRecording = on; }

std::string ProgramPath() { return CurrentBackend().ProgramPath(); }
std::string ProgramStartName() { return CurrentBackend().ProgramStartName(); }

bool FileIsPresent(const std::string& name) {
  struct stat info;
  return !name.empty() && stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string FileNameAsText(const std::string& name) {
  std::string text;
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<uint8_t>(name[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The mask keeps the lead byte's payload: C3 A9 has length 2, mask 0x1F, and gives 3 << 6 |
    // 0x29 = 0xE9.
    char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // A stray continuation byte or a sequence cut off by the end of the name is ruled out before
    // the loop reads on.
    bool valid = !(lead >= 0x80 && lead < 0xC0) && i + static_cast<std::size_t>(length) <= name.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(name[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const auto byte = valid ? Cp437FromCodePoint(codePoint) : std::nullopt;
    text += byte ? static_cast<char>(*byte) : '?';
    // A bad sequence gives up one byte only, so decoding resumes at the very next one.
    i += valid ? static_cast<std::size_t>(length) : 1;
  }
  return text;
}

}  // namespace selfdoc
