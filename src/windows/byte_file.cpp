#include "windows/byte_file.hpp"

#include <algorithm>

#include "windows/file_identity.hpp"
#include "windows/runtime_error.hpp"
#include "windows/wide_text.hpp"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the program's load base (the linker's)

namespace selfdoc {
namespace {

constexpr std::size_t MaxReadSize = 1u << 30;  // ReadFile takes a 32-bit count
constexpr uint64_t PageSize = 4096;

[[noreturn, gnu::always_inline]] inline void RaiseLastError() { RaiseRuntimeError(RuntimeErrorNumber(::GetLastError())); }

// The view a page fault is looked up in: a page of the file that cannot be read any more (a
// network file gone) reads as a file that ended too soon, the read error 100.
volatile uintptr_t viewStart = 0;
volatile uintptr_t viewEnd = 0;

LONG CALLBACK OnPageError(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record.NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const uintptr_t address = record.ExceptionInformation[1];
  if (address < viewStart || address >= viewEnd) return EXCEPTION_CONTINUE_SEARCH;
  const auto location = reinterpret_cast<uintptr_t>(record.ExceptionAddress) - reinterpret_cast<uintptr_t>(&__ImageBase);
  EndWithRuntimeError({errors::ShortRead, static_cast<uint32_t>(location)});
}

void WatchForPageErrors() {
  static bool watching = false;
  if (!watching) ::AddVectoredExceptionHandler(1, OnPageError);
  watching = true;
}

// `length` is how far the block lies into its view.
void ReleaseView(uint8_t* block, std::size_t length) {
  viewStart = 0;
  viewEnd = 0;
  ::UnmapViewOfFile(block - length);
}

uint64_t AllocationGranularity() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwAllocationGranularity;
}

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

// A copy-on-write view of the bytes, so that the NUL behind them is the program's own and the file
// keeps its byte. Where the data ends with the file, the NUL is one of the zeros the system puts
// behind a file's end in its last page; where the file ends at a page's end, there is no such
// byte, and the bytes are read instead.
MemoryBlock WindowsFile::MapBytes(std::size_t count) {
  LARGE_INTEGER size, position;
  const LARGE_INTEGER none{};
  if (!::GetFileSizeEx(file_, &size) || !::SetFilePointerEx(file_, none, &position, FILE_CURRENT)) RaiseLastError();
  const auto offset = static_cast<uint64_t>(position.QuadPart);
  const uint64_t end = offset + count;
  const auto fileSize = static_cast<uint64_t>(size.QuadPart);
  if (end > fileSize || (end == fileSize && end % PageSize == 0)) return {};
  const uint64_t start = offset / AllocationGranularity() * AllocationGranularity();
  const auto lead = static_cast<std::size_t>(offset - start);
  const HANDLE mapping = ::CreateFileMappingW(file_, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
  if (mapping == nullptr) return {};
  const std::size_t viewLength = lead + count + (end < fileSize ? 1 : 0);
  void* const view = ::MapViewOfFile(mapping, FILE_MAP_COPY, static_cast<DWORD>(start >> 32),
                                     static_cast<DWORD>(start & 0xFFFFFFFF), viewLength);
  ::CloseHandle(mapping);  // the view keeps what it needs
  if (view == nullptr) return {};
  WatchForPageErrors();
  viewStart = reinterpret_cast<uintptr_t>(view);
  viewEnd = viewStart + viewLength;
  uint8_t* const block = static_cast<uint8_t*>(view) + lead;
  if (end < fileSize) block[count] = 0;
  return MemoryBlock(block, ReleaseView, lead);
}

std::optional<FileIdentity> WindowsFile::Identity() { return IdentityOf(file_); }

void WindowsFile::Close() {
  const HANDLE file = file_;
  file_ = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(file)) RaiseLastError();
}

}  // namespace selfdoc
