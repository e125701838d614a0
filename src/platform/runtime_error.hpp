// The two ways the program ends early: a plain end with an exit code, and the run-time error of a
// checked operation that failed. Both unwind to the program entry, which restores the terminal,
// writes the report where one is due and exits with the code.
#pragma once

#include <cstdint>

namespace selfdoc {

struct ProgramEnd {
  int code;
};

struct RuntimeError {
  int code;           // the error number, also the exit code
  uint32_t location;  // where it failed: the failing call's return address from the load base
};

// Run-time error numbers that are not the system's own.
namespace errors {
constexpr int ShortRead = 100;   // a read found fewer bytes than it asked for
constexpr int DiskFull = 101;    // a disk file took fewer bytes than were written
constexpr int DeviceBase = 150;  // plus the device's error number
constexpr int NotReady = 152;
constexpr int OutOfPaper = 159;
constexpr int WriteFault = 160;
constexpr int GeneralFailure = 162;
}  // namespace errors

[[noreturn]] void EndProgram(int code);

// Raises the run-time error `code`, located at the caller of this function's caller's call.
[[noreturn]] void RaiseRuntimeError(int code);

// Writes "Runtime error NNN at XXXX:XXXX." and CR LF on the standard output of the run.
void WriteRuntimeErrorReport(const RuntimeError& error);

}  // namespace selfdoc
