#include "posix/mapped_file.hpp"

#include <sanitizer/asan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

#include "posix/terminal.hpp"
#include "posix/write_all.hpp"
#include "base/runtime_error.hpp"

extern "C" char __executable_start;  // the program's load base (GNU linkers)

namespace selfdoc {
namespace {

constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePageSize = std::size_t{2} << 20;

std::uintptr_t RoundDown(std::uintptr_t value, std::size_t unit) { return value / unit * unit; }
std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

// The mapping a fault is looked up in, kept where the fault handler can reach it.
volatile std::uintptr_t mappedStart = 0;
volatile std::uintptr_t mappedEnd = 0;
struct sigaction previousBusAction;

// Where the faulting instruction is, from the load base, as a run-time error is located.
uint32_t FaultLocation(const void* context) {
  const auto& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  const auto address = static_cast<std::uintptr_t>(machine.gregs[REG_RIP]);
#elif defined(__aarch64__)
  const auto address = static_cast<std::uintptr_t>(machine.pc);
#else
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&__executable_start);
#endif
  return static_cast<uint32_t>(address - reinterpret_cast<std::uintptr_t>(&__executable_start));
}

// A page of the mapped file that is gone reads as a file that ended too soon: the read error
// 100. Any other SIGBUS goes on to the action there was before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (info->si_code > 0 && address >= mappedStart && address < mappedEnd) {
    RestoreTerminalAfterFault();
    const auto report = RuntimeErrorReport({errors::ShortRead, FaultLocation(context)});
    WriteAll(1, report.data(), report.size());
    ::_exit(errors::ShortRead);
  }
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the faulting instruction runs again and meets it
  }
}

void WatchForBusErrors() {
  struct sigaction current{};
  ::sigaction(SIGBUS, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnBusError) return;
  struct sigaction action{};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGBUS, &action, &previousBusAction);
}

void ReleaseMapping(uint8_t* block, std::size_t length) {
  const std::uintptr_t start = RoundDown(reinterpret_cast<std::uintptr_t>(block), PageSize);
  if (start == mappedStart) {
    mappedStart = 0;
    mappedEnd = 0;
  }
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(start), length);
  ::munmap(reinterpret_cast<void*>(start), length);
}

}  // namespace

// Room for the bytes and their NUL is taken first, in whole pages of zeros, and the file's pages
// are laid over its start. The room starts where the file's pages would in a 2 MiB huge page, so
// that the system can map the huge pages it keeps of the file whole: then the data takes a few
// page-table entries instead of one per 4 KiB. The NUL's page is made the program's own
// (written once), so that nothing the file does later can take the end of the data away.
MemoryBlock MapFileBytes(int fd, uint64_t offset, std::size_t count) {
  const auto lead = static_cast<std::size_t>(offset % PageSize);
  const uint64_t fileStart = offset - lead;
  if (count > SIZE_MAX - HugePageSize * 2 || fileStart > static_cast<uint64_t>(INT64_MAX)) return {};
  const std::size_t length = RoundUp(lead + count + 1, PageSize);
  void* room = ::mmap(nullptr, length + HugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return {};
  const auto roomStart = reinterpret_cast<std::uintptr_t>(room);
  const std::size_t skip = (fileStart % HugePageSize + HugePageSize - roomStart % HugePageSize) % HugePageSize;
  if (skip > 0) ::munmap(room, skip);
  ::munmap(reinterpret_cast<void*>(roomStart + skip + length), HugePageSize - skip);
  auto* const start = reinterpret_cast<uint8_t*>(roomStart + skip);
  WatchForBusErrors();
  mappedStart = reinterpret_cast<std::uintptr_t>(start);
  mappedEnd = mappedStart + length;
  if (::mmap(start, lead + count, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd,
             static_cast<off_t>(fileStart)) == MAP_FAILED) {
    ReleaseMapping(start, length);
    return {};
  }
  uint8_t* const block = start + lead;
  uint8_t* const nulPage = reinterpret_cast<uint8_t*>(RoundDown(reinterpret_cast<std::uintptr_t>(block + count), PageSize));
  if (::mprotect(nulPage, PageSize, PROT_READ | PROT_WRITE) != 0) {
    ReleaseMapping(start, length);
    return {};
  }
  block[count] = 0;
  ::mprotect(nulPage, PageSize, PROT_READ);
  // Under AddressSanitizer a read outside the block is caught, as it is around an ordinary one.
  ASAN_POISON_MEMORY_REGION(start, lead);
  ASAN_POISON_MEMORY_REGION(block + count + 1, length - lead - count - 1);
  return MemoryBlock(block, ReleaseMapping, length);
}

}  // namespace selfdoc
