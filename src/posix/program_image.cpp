#include "posix/program_image.hpp"

#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace selfdoc {
namespace {

int Protection(ElfW(Word) flags) {
  return ((flags & PF_R) ? PROT_READ : 0) | ((flags & PF_W) ? PROT_WRITE : 0) | ((flags & PF_X) ? PROT_EXEC : 0);
}

// Copies a word at a time, every byte of the image as it stands, a sanitizer's guards around its
// globals among them (so neither checked nor handed to a checked memcpy).
[[gnu::no_sanitize_address]] void CopyWords(const volatile std::uintptr_t* from, std::uintptr_t* to, std::size_t length) {
  for (std::size_t i = 0; i < length / sizeof(std::uintptr_t); ++i) to[i] = from[i];
}

// The pages of [start, end) put in place of themselves as anonymous memory with `protection`:
// a copy is made aside and moved over them in one step, so that the code running it (which may
// stand in those pages) always finds its bytes there.
void ReplaceWithCopy(std::uintptr_t start, std::uintptr_t end, int protection) {
  void* const original = reinterpret_cast<void*>(start);
  const std::size_t length = end - start;
  void* const copy = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return;
  CopyWords(static_cast<const volatile std::uintptr_t*>(original), static_cast<std::uintptr_t*>(copy), length);
  if (protection & PROT_EXEC) __builtin___clear_cache(static_cast<char*>(copy), static_cast<char*>(copy) + length);
  if (::mprotect(copy, length, protection) != 0 ||
      ::mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, original) == MAP_FAILED) {
    ::munmap(copy, length);
  }
}

// The first object is the program itself: the file's part of each of its loaded segments is
// replaced, with the protection it was loaded with, and the part that the loader made read-only
// after relocating (RELRO) is read-only again.
int HoldSegments(dl_phdr_info* info, std::size_t, void* pageSizeArgument) {
  const std::uintptr_t pageSize = *static_cast<std::uintptr_t*>(pageSizeArgument);
  const auto pageStart = [pageSize](std::uintptr_t address) { return address / pageSize * pageSize; };
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    ReplaceWithCopy(pageStart(start), pageStart(start + segment.p_filesz + pageSize - 1), Protection(segment.p_flags));
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_GNU_RELRO) continue;
    // As the loader protects it: from the page it starts in up to the page it ends in.
    const std::uintptr_t start = pageStart(info->dlpi_addr + segment.p_vaddr);
    const std::uintptr_t end = pageStart(info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    if (end > start) ::mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ);
  }
  return 1;  // the program alone
}

// Whether the system keeps the program's file from being written while it runs, as a kernel that
// runs the program itself does: the file opened for writing is refused as "text file busy". The
// probe writes nothing; where the file can be opened, it is closed at once.
bool FileKeptFromWriting() {
  const auto* name = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (name == nullptr) return false;
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == ETXTBSY;
}

}  // namespace

void HoldProgramImageInMemory() {
  if (FileKeptFromWriting()) return;
  auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  ::dl_iterate_phdr(HoldSegments, &pageSize);
}

}  // namespace selfdoc
