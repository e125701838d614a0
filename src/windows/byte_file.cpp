#include "windows/byte_file.hpp"

#include <algorithm>

#include "windows/runtime_error.hpp"
#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t MaxReadSize = 1u << 30;  // ReadFile takes a 32-bit count

[[noreturn, gnu::always_inline]] inline void RaiseLastError() { RaiseRuntimeError(RuntimeErrorNumber(::GetLastError())); }

}  // namespace

WindowsFile::~WindowsFile() {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
}

void WindowsFile::OpenForReading(const std::string& name) {
  file_ = ::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) RaiseLastError();
}

void WindowsFile::Seek(uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) RaiseRuntimeError(ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  if (!::SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN)) RaiseLastError();
}

std::size_t WindowsFile::ReadUpTo(void* dest, std::size_t count) {
  DWORD read = 0;
  if (!::ReadFile(file_, dest, static_cast<DWORD>(std::min(count, MaxReadSize)), &read, nullptr)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    RaiseLastError();
  }
  return read;
}

uint64_t WindowsFile::BytesLeft() {
  LARGE_INTEGER size, position;
  const LARGE_INTEGER none{};
  if (!::GetFileSizeEx(file_, &size) || !::SetFilePointerEx(file_, none, &position, FILE_CURRENT)) RaiseLastError();
  return size.QuadPart > position.QuadPart ? static_cast<uint64_t>(size.QuadPart - position.QuadPart) : 0;
}

void WindowsFile::Close() {
  const HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(file)) RaiseLastError();
}

}  // namespace selfdoc
