#include "base/processor.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace selfdoc {

#if defined(__x86_64__)
namespace {

// Asked of cpuid itself: the compiler's own feature probe is some 4 KiB of every viewer.
bool ProcessorHasAvx2() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned OsSavesRegisters = 1u << 27, Avx = 1u << 28;
  if ((ecx & (OsSavesRegisters | Avx)) != (OsSavesRegisters | Avx)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned SavesSseAndAvxState = 0x6;
  if ((low & SavesSseAndAvxState) != SavesSseAndAvxState) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned Avx2 = 1u << 5;
  return (ebx & Avx2) != 0;
}

}  // namespace

const bool HasAvx2 = ProcessorHasAvx2();
#endif

}  // namespace selfdoc
