/*
 * Gathers names the program may have been started by and takes the first that passes a check
 * against the running image. LocateThisProgram collects the clues from the auxiliary vector and
 * the environment, LocateProgram orders and tries them, and NamesThisProgram judges each one. The
 * judge compares the file's ELF program header table with the one in memory, byte for byte. The
 * search takes its judge as a parameter, so it does not touch the file system itself.
 */
#include "posix/program_path.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace selfdoc {
namespace {

using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

#if __SIZEOF_POINTER__ == 8
constexpr unsigned char OwnClass = ELFCLASS64;
#else
constexpr unsigned char OwnClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char OwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char OwnByteOrder = ELFDATA2MSB;
#endif

bool HasSlash(const std::string& name) { return name.find('/') != std::string::npos; }

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, uint64_t offset, void* dest, std::size_t size) {
  auto* bytes = static_cast<uint8_t*>(dest);
  while (size > 0) {
    // pread may return fewer bytes than asked for, so the loop goes on from where it stopped; 0
    // means the end of the file.
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The program headers this program was loaded with, as the system gives them; empty when it
// gives none.
std::span<const uint8_t> LoadedProgramHeaders() {
  const unsigned long address = ::getauxval(AT_PHDR);
  const unsigned long count = ::getauxval(AT_PHNUM);
  const unsigned long entrySize = ::getauxval(AT_PHENT);
  // getauxval gives 0 for an entry that is absent. The span returned points into the loaded image
  // itself; nothing is copied.
  if (address == 0 || count == 0 || entrySize != sizeof(ProgramHeader)) return {};
  return {reinterpret_cast<const uint8_t*>(address), count * entrySize};
}

// True when the open file's program headers are the loaded ones, or when there is nothing loaded
// to compare with.
bool FileHasLoadedProgramHeaders(int fd) {
  const std::span<const uint8_t> loaded = LoadedProgramHeaders();
  if (loaded.empty()) return true;
  std::array<uint8_t, sizeof(ElfHeader)> head;
  if (!ReadAt(fd, 0, head.data(), head.size())) return false;
  const std::optional<ByteRange> table = ProgramHeaderTable(head);
  // The sizes are compared before the buffer is made, so a file with a different number of headers
  // is ruled out without reading its table.
  if (!table || table->size != loaded.size()) return false;
  std::vector<uint8_t> inFile(table->size);
  return ReadAt(fd, table->offset, inFile.data(), inFile.size()) && ProgramHeadersMatch(inFile, loaded);
}

}  // namespace

ProgramLocation LocateProgram(const ProgramClues& clues, const IsThisProgram& isThisProgram) {
  // The order is the preference, since the search stops at the first name accepted. A name may
  // occur twice, which only costs a second check.
  std::vector<std::string> candidates = {clues.procSelf};
  if (!clues.execFn.empty()) candidates.push_back(clues.execFn);
  // A name with a slash is a path already, and PATH is not consulted for it.
  if (HasSlash(clues.argv0)) {
    candidates.push_back(clues.argv0);
  } else if (!clues.argv0.empty() && clues.pathVariable) {
    for (std::string& name : PathCandidates(clues.argv0, *clues.pathVariable)) candidates.push_back(std::move(name));
  }
  for (const std::string& name : candidates) {
    if (isThisProgram(name)) return {.path = name};
  }
  // For the message, what the user typed is preferred, and the /proc name is the last resort.
  const std::string& startName = !clues.argv0.empty() ? clues.argv0 : !clues.execFn.empty() ? clues.execFn : clues.procSelf;
  return {.nameTried = startName};
}

std::vector<std::string> PathCandidates(const std::string& name, const std::string& pathVariable) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = pathVariable.find(':', start);
    // An empty entry arises from a leading, trailing or doubled colon: ":/bin" with the name
    // "view" gives "./view" and "/bin/view". An empty PATH value gives the one name "./view".
    std::string folder = pathVariable.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.empty()) folder = ".";
    names.push_back(folder.back() == '/' ? folder + name : folder + "/" + name);
    if (end == std::string::npos) return names;
    start = end + 1;
  }
}

std::optional<ByteRange> ProgramHeaderTable(std::span<const uint8_t> head) {
  ElfHeader header;
  if (head.size() < sizeof header) return std::nullopt;
  // Copied out because the bytes of the span need not be aligned for the header type.
  std::memcpy(&header, head.data(), sizeof header);
  // The class, byte order and entry size must be this program's own, or the fields read through
  // ElfHeader would mean something else.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != OwnClass ||
      header.e_ident[EI_DATA] != OwnByteOrder || header.e_phentsize != sizeof(ProgramHeader)) {
    return std::nullopt;
  }
  return ByteRange{.offset = header.e_phoff, .size = std::size_t{header.e_phnum} * header.e_phentsize};
}

bool ProgramHeadersMatch(std::span<const uint8_t> inFile, std::span<const uint8_t> loaded) {
  // Two empty tables do not match, although memcmp over zero bytes would call them equal.
  return !inFile.empty() && inFile.size() == loaded.size() &&
         std::memcmp(inFile.data(), loaded.data(), inFile.size()) == 0;
}

bool NamesThisProgram(const std::string& name) {
  struct stat info;
  // A directory is refused here because opening one for reading would succeed.
  if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be read is not shown to be another program: the load reports its error.
  if (fd < 0) return true;
  const bool same = FileHasLoadedProgramHeaders(fd);
  ::close(fd);
  return same;
}

ProgramLocation LocateThisProgram(const std::string& argv0) {
  // procSelf keeps its default, so /proc/self/exe is tried first.
  ProgramClues clues{.argv0 = argv0};
  if (const auto* execFn = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) clues.execFn = execFn;
  if (const char* path = std::getenv("PATH")) clues.pathVariable = path;
  return LocateProgram(clues, NamesThisProgram);
}

}  // namespace selfdoc
