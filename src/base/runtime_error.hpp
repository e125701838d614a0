// The run-time error of a checked operation that failed, and how it ends the run: through the end
// that the run has set, which gives the terminal back, writes the error's report and exits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace selfdoc {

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

// "Runtime error NNN at XXXX:XXXX." and CR LF, made without allocation (a signal handler writes
// it too).
constexpr std::size_t RuntimeErrorReportLength = 33;
std::array<char, RuntimeErrorReportLength> RuntimeErrorReport(const RuntimeError& error);

// Where a run-time error ends the run. Nothing returns from it.
class RuntimeErrorEnd {
 public:
  [[noreturn]] virtual void EndWithRuntimeError(const RuntimeError& error) = 0;

 protected:
  ~RuntimeErrorEnd() = default;
};

// The end of the run-time errors while it lives: set at the start of a run, and the one before it
// back once it goes.
class RuntimeErrorEndScope {
 public:
  explicit RuntimeErrorEndScope(RuntimeErrorEnd& end);
  ~RuntimeErrorEndScope();
  RuntimeErrorEndScope(const RuntimeErrorEndScope&) = delete;
  RuntimeErrorEndScope& operator=(const RuntimeErrorEndScope&) = delete;

 private:
  RuntimeErrorEnd* previous_;
};

// Ends the run with the run-time error, through the end set (aborts where none is).
[[noreturn]] void EndWithRuntimeError(const RuntimeError& error);

}  // namespace selfdoc
