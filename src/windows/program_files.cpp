/*
 * Answers through return values alone: a failed system call gives an empty string, false or an
 * empty block, never an error. Names are UTF-8 outside and UTF-16 at the system calls.
 */
#include "windows/program_files.hpp"

#include "windows/windows_api.hpp"

#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

constexpr DWORD MaxPathLength = 32767;  // the longest path the system has

// MEM_RELEASE requires size 0 and frees the whole reservation, so the block's size goes unused.
void ReleaseLargeBlock(uint8_t* block, std::size_t) { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace

std::string ProgramPath() {
  for (DWORD capacity = MAX_PATH;; capacity *= 2) {
    std::wstring path(capacity, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), capacity);
    if (length == 0) return "";
    // A path that does not fit returns the capacity itself, so only a smaller length is complete:
    // 300 characters fill 260, then fit in 520.
    if (length < capacity) return Utf8FromWide(std::wstring_view(path.data(), length));
    if (capacity >= MaxPathLength) return "";
  }
}

bool FileIsPresent(const std::string& name) {
  if (name.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

MemoryBlock AllocateLargeBlock(std::size_t size) {
  void* block = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (block == nullptr) return {};
  return MemoryBlock(static_cast<uint8_t*>(block), ReleaseLargeBlock, size);
}

}  // namespace selfdoc
