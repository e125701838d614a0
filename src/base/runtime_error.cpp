#include "base/runtime_error.hpp"

#include <cstdlib>

namespace selfdoc {
namespace {

RuntimeErrorEnd* runtimeErrorEnd = nullptr;

}  // namespace

std::array<char, RuntimeErrorReportLength> RuntimeErrorReport(const RuntimeError& error) {
  constexpr char Form[] = "Runtime error NNN at XXXX:XXXX.\r\n";
  constexpr std::size_t CodeAt = 14, LocationAt = 21;
  static_assert(sizeof Form - 1 == RuntimeErrorReportLength);
  std::array<char, RuntimeErrorReportLength> report;
  for (std::size_t i = 0; i < report.size(); ++i) report[i] = Form[i];
  const int code = error.code & 0xFF;
  report[CodeAt] = static_cast<char>('0' + code / 100);
  report[CodeAt + 1] = static_cast<char>('0' + code / 10 % 10);
  report[CodeAt + 2] = static_cast<char>('0' + code % 10);
  constexpr char Hex[] = "0123456789ABCDEF";
  for (std::size_t digit = 0; digit < 8; ++digit) {
    const std::size_t at = LocationAt + digit + (digit >= 4 ? 1 : 0);  // the colon between the halves
    report[at] = Hex[(error.location >> (28 - 4 * digit)) & 0xF];
  }
  return report;
}

RuntimeErrorEndScope::RuntimeErrorEndScope(RuntimeErrorEnd& end) : previous_(runtimeErrorEnd) {
  runtimeErrorEnd = &end;
}

RuntimeErrorEndScope::~RuntimeErrorEndScope() { runtimeErrorEnd = previous_; }

void EndWithRuntimeError(const RuntimeError& error) {
  if (runtimeErrorEnd) runtimeErrorEnd->EndWithRuntimeError(error);
  std::abort();  // no end was set (or one that returned)
}

}  // namespace selfdoc
