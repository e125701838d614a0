#pragma once

// What the processor offers beyond the build's baseline, asked once before the program's own code
// runs, so that a call tests one byte.

namespace selfdoc {

#if defined(__x86_64__)
// AVX2, and the system saving its registers.
extern const bool HasAvx2;
#endif

}  // namespace selfdoc
