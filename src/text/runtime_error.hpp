// The two ways the program ends early: a plain end with an exit code, and the run-time error of a
// checked operation that failed. Both unwind to the program entry, which gives the terminal back,
// writes the report where one is due and exits with the code.
#pragma once

#include <cstdint>
#include <string>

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

// "Runtime error NNN at XXXX:XXXX." and CR LF.
std::string RuntimeErrorReport(const RuntimeError& error);

}  // namespace selfdoc
