#include "base/find_text.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "base/fold.hpp"
#include "base/processor.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace selfdoc {
namespace {

// Each byte's folded form, as FoldByte gives it.
const std::array<uint8_t, 256> Folded = [] {
  std::array<uint8_t, 256> folded{};
  for (std::size_t b = 0; b < folded.size(); ++b) folded[b] = FoldByte(static_cast<uint8_t>(b));
  return folded;
}();

// How common a folded byte is in English text, higher for more common: the search tests the
// pattern's least common bytes first, so that few places pass the test and need a closer look.
int Commonness(uint8_t byte) {
  constexpr std::string_view LettersByFrequency = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  if (byte == ' ') return 100;
  const std::size_t letter = LettersByFrequency.find(static_cast<char>(byte));
  if (letter != std::string_view::npos) return 90 - 3 * static_cast<int>(letter);
  if (byte == '.' || byte == ',') return 45;
  if (byte >= '0' && byte <= '9') return 40;
  if (byte > ' ' && byte < 0x7F) return 20;
  return 10;
}

// The bytes that fold to one pattern byte, in the form the vector tests take: a byte belongs
// when (byte | orBits) == target, or when it is one of `extras`. A letter is one OR with 0x20 and
// a compare for both its cases, its accented forms are extras; the folding table gives no byte
// more than four of them. Unused extras repeat the target, so that testing them changes nothing.
constexpr std::size_t ExtraCount = 4;
struct ByteClass {
  uint8_t orBits = 0;
  uint8_t target = 0;
  std::array<uint8_t, ExtraCount> extras{};
  bool hasExtras = false;
};

// The class of a folded byte (one that folds to itself).
ByteClass ClassOf(uint8_t patternByte) {
  ByteClass byteClass;
  const bool letter = patternByte >= 'A' && patternByte <= 'Z';
  byteClass.orBits = letter ? 0x20 : 0;
  byteClass.target = letter ? static_cast<uint8_t>(patternByte | 0x20) : patternByte;
  std::size_t extraCount = 0;
  for (std::size_t b = 0; b < Folded.size(); ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (Folded[b] == patternByte && (byte | byteClass.orBits) != byteClass.target) byteClass.extras[extraCount++] = byte;
  }
  byteClass.hasExtras = extraCount > 0;
  for (; extraCount < byteClass.extras.size(); ++extraCount) byteClass.extras[extraCount] = byteClass.target;
  return byteClass;
}

// One pattern position the search tests every place against.
struct Probe {
  std::size_t offset = 0;
  ByteClass byteClass;
};

// A search prepared: three probes, and how far past a place the farthest one reads.
struct Plan {
  std::string_view pattern;
  std::array<Probe, 3> probes;
  std::size_t reach = 0;
};

// The pattern positions to test: its least common byte; the first or the last position, whichever
// lies farther from it, so that a word that shares the pattern's beginning or its end alone rarely
// passes; and the least common byte of the rest. A short pattern tests a position more than once.
std::array<std::size_t, 3> ProbeOffsets(std::string_view pattern) {
  // The position of the least common byte other than at skip1 and skip2, or NotFound.
  const auto rarestBut = [&](std::size_t skip1, std::size_t skip2) {
    std::size_t rarest = NotFound;
    for (std::size_t offset = 0; offset < pattern.size(); ++offset) {
      if (offset == skip1 || offset == skip2) continue;
      const auto byte = static_cast<uint8_t>(pattern[offset]);
      if (rarest == NotFound || Commonness(byte) < Commonness(static_cast<uint8_t>(pattern[rarest]))) rarest = offset;
    }
    return rarest;
  };
  const std::size_t last = pattern.size() - 1;
  const std::size_t rarest = rarestBut(NotFound, NotFound);
  const std::size_t end = rarest < last - rarest ? last : 0;
  const std::size_t third = rarestBut(rarest, end);
  return {rarest, end, third == NotFound ? rarest : third};
}

Plan MakePlan(std::string_view pattern) {
  Plan plan;
  plan.pattern = pattern;
  const std::array<std::size_t, 3> offsets = ProbeOffsets(pattern);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    plan.probes[i] = {offsets[i], ClassOf(static_cast<uint8_t>(pattern[offsets[i]]))};
    plan.reach = std::max(plan.reach, offsets[i]);
  }
  return plan;
}

// Whether the pattern matches the text at `place`, which has room for all of it.
bool MatchesAt(const uint8_t* place, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (Folded[place[i]] != static_cast<uint8_t>(pattern[i])) return false;
  }
  return true;
}

// The first match among the places of `block` whose bits are set in `candidates` (bit i for
// place block + i), or NotFound.
[[maybe_unused]] std::size_t FirstMatchAmong(const uint8_t* text, std::size_t size, std::size_t block,
                                             uint64_t candidates, std::string_view pattern, unsigned bitsPerPlace = 1) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t place = block + static_cast<std::size_t>(std::countr_zero(candidates)) / bitsPerPlace;
    if (place + pattern.size() <= size && MatchesAt(text + place, pattern)) return place;
  }
  return NotFound;
}

// Every place from `position` on that the vector loop did not reach, one at a time.
std::size_t ScanOneByOne(const uint8_t* text, std::size_t size, std::size_t position, const Plan& plan) {
  const std::size_t offset = plan.probes[0].offset;
  const auto rarest = static_cast<uint8_t>(plan.pattern[offset]);
  for (; position + plan.pattern.size() <= size; ++position) {
    if (Folded[text[position + offset]] == rarest && MatchesAt(text + position, plan.pattern)) {
      return position;
    }
  }
  return NotFound;
}

// The first `byte` among text[from, size), one place at a time.
std::size_t FindByteOneByOne(const uint8_t* text, std::size_t from, std::size_t size, uint8_t byte) {
  for (std::size_t i = from; i < size; ++i) {
    if (text[i] == byte) return i;
  }
  return NotFound;
}

// The vector loops test a block of places at a time while all three probes' loads stay inside the
// text, and leave `position` at the first place they did not test.

#if defined(__x86_64__)

struct Sse2Class {
  explicit Sse2Class(const Probe& probe)
      : offset(probe.offset),
        orBits(_mm_set1_epi8(static_cast<char>(probe.byteClass.orBits))),
        target(_mm_set1_epi8(static_cast<char>(probe.byteClass.target))) {
    for (std::size_t i = 0; i < ExtraCount; ++i) extras[i] = _mm_set1_epi8(static_cast<char>(probe.byteClass.extras[i]));
  }
  // 0xFF for each of the 16 places from `place` whose probed byte is in the class, 0 for the others.
  template <bool Extras>
  __m128i Members(const uint8_t* place) const {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(place + offset));
    __m128i members = _mm_cmpeq_epi8(_mm_or_si128(bytes, orBits), target);
    if constexpr (Extras) {
      const __m128i accented = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, extras[0]), _mm_cmpeq_epi8(bytes, extras[1])),
                                            _mm_or_si128(_mm_cmpeq_epi8(bytes, extras[2]), _mm_cmpeq_epi8(bytes, extras[3])));
      members = _mm_or_si128(members, accented);
    }
    return members;
  }
  std::size_t offset;
  __m128i orBits, target;
  __m128i extras[ExtraCount];
};

template <bool Extras0, bool Extras1, bool Extras2>
std::size_t ScanSse2(const uint8_t* text, std::size_t size, std::size_t& position, const Plan& plan) {
  constexpr std::size_t Width = 16;
  const Sse2Class c0(plan.probes[0]), c1(plan.probes[1]), c2(plan.probes[2]);
  std::size_t block = position;
  for (; block + plan.reach + Width <= size; block += Width) {
    const uint8_t* place = text + block;
    const __m128i all = _mm_and_si128(_mm_and_si128(c0.Members<Extras0>(place), c1.Members<Extras1>(place)),
                                      c2.Members<Extras2>(place));
    const auto candidates = static_cast<uint32_t>(_mm_movemask_epi8(all));
    if (candidates == 0) continue;
    const std::size_t found = FirstMatchAmong(text, size, block, candidates, plan.pattern);
    if (found != NotFound) return found;
  }
  position = block;
  return NotFound;
}

#define SELFDOC_AVX2 __attribute__((target("avx2")))

// How far ahead of the place it tests the AVX2 loop asks for the text: far enough that the text
// comes from memory (a long search) as fast as the loop takes it.
constexpr std::size_t PrefetchDistance = 2048;

struct Avx2Class {
  SELFDOC_AVX2 explicit Avx2Class(const Probe& probe)
      : offset(probe.offset),
        orBits(_mm256_set1_epi8(static_cast<char>(probe.byteClass.orBits))),
        target(_mm256_set1_epi8(static_cast<char>(probe.byteClass.target))) {
    for (std::size_t i = 0; i < ExtraCount; ++i) extras[i] = _mm256_set1_epi8(static_cast<char>(probe.byteClass.extras[i]));
  }
  // 0xFF for each of the 32 places from `place` whose probed byte is in the class, 0 for the others.
  template <bool Extras>
  SELFDOC_AVX2 __m256i Members(const uint8_t* place) const {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(place + offset));
    __m256i members = _mm256_cmpeq_epi8(_mm256_or_si256(bytes, orBits), target);
    if constexpr (Extras) {
      const __m256i accented =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, extras[0]), _mm256_cmpeq_epi8(bytes, extras[1])),
                          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, extras[2]), _mm256_cmpeq_epi8(bytes, extras[3])));
      members = _mm256_or_si256(members, accented);
    }
    return members;
  }
  std::size_t offset;
  __m256i orBits, target;
  __m256i extras[ExtraCount];
};

// Two blocks of 32 places a round, so that the loop's test and branch are shared by 64 places.
template <bool Extras0, bool Extras1, bool Extras2>
SELFDOC_AVX2 std::size_t ScanAvx2(const uint8_t* text, std::size_t size, std::size_t& position, const Plan& plan) {
  constexpr std::size_t Width = 32;
  const Avx2Class c0(plan.probes[0]), c1(plan.probes[1]), c2(plan.probes[2]);
  const auto candidatesAt = [&](const uint8_t* place) SELFDOC_AVX2 {
    return _mm256_and_si256(_mm256_and_si256(c0.Members<Extras0>(place), c1.Members<Extras1>(place)),
                            c2.Members<Extras2>(place));
  };
  std::size_t block = position;
  for (; block + plan.reach + 2 * Width <= size; block += 2 * Width) {
    _mm_prefetch(reinterpret_cast<const char*>(text + block + PrefetchDistance), _MM_HINT_T0);
    const __m256i low = candidatesAt(text + block), high = candidatesAt(text + block + Width);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    const uint64_t candidates = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                                static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
    const std::size_t found = FirstMatchAmong(text, size, block, candidates, plan.pattern);
    if (found != NotFound) return found;
  }
  position = block;
  return NotFound;
}

// AVX2 where the processor has it, then SSE2 for the places it leaves.
template <bool Extras0, bool Extras1, bool Extras2>
std::size_t ScanVector(const uint8_t* text, std::size_t size, std::size_t& position, const Plan& plan) {
  if (HasAvx2) {
    const std::size_t found = ScanAvx2<Extras0, Extras1, Extras2>(text, size, position, plan);
    if (found != NotFound) return found;
  }
  return ScanSse2<Extras0, Extras1, Extras2>(text, size, position, plan);
}

std::size_t FindByteSse2(const uint8_t* text, std::size_t size, uint8_t byte) {
  constexpr std::size_t Width = 16;
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  std::size_t i = 0;
  for (; i + Width <= size; i += Width) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (const auto found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) {
      return i + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  return FindByteOneByOne(text, i, size, byte);
}

// The first `byte` from `text` on: a vector from the start, then from the first aligned address
// three vectors one at a time (where the lines of most texts end), four at a time, one at a time,
// and a last one that ends at the end. A text shorter than a vector is SSE2's.
SELFDOC_AVX2 std::size_t FindByteAvx2(const uint8_t* text, std::size_t size, uint8_t byte) {
  constexpr std::size_t Width = 32;
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
  const auto equal = [&](const uint8_t* place) SELFDOC_AVX2 {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(place)), wanted);
  };
  const auto bits = [&](const uint8_t* place) SELFDOC_AVX2 {
    return static_cast<uint32_t>(_mm256_movemask_epi8(equal(place)));
  };
  if (size < Width) return FindByteSse2(text, size, byte);
  if (const uint32_t found = bits(text)) return static_cast<std::size_t>(std::countr_zero(found));
  std::size_t i = Width - reinterpret_cast<std::uintptr_t>(text) % Width;
  for (int single = 0; single < 3 && i + Width <= size; ++single, i += Width) {
    if (const uint32_t found = bits(text + i)) return i + static_cast<std::size_t>(std::countr_zero(found));
  }
  for (; i + 4 * Width <= size; i += 4 * Width) {
    const uint8_t* block = text + i;
    const __m256i any = _mm256_or_si256(_mm256_or_si256(equal(block), equal(block + Width)),
                                        _mm256_or_si256(equal(block + 2 * Width), equal(block + 3 * Width)));
    if (!_mm256_testz_si256(any, any)) break;  // the loop below finds it
  }
  for (; i + Width <= size; i += Width) {
    if (const uint32_t found = bits(text + i)) return i + static_cast<std::size_t>(std::countr_zero(found));
  }
  // The places of the last vector before i are known not to hold the byte.
  if (i == size) return NotFound;
  const uint32_t found = bits(text + size - Width) >> (i - (size - Width));
  return found != 0 ? i + static_cast<std::size_t>(std::countr_zero(found)) : NotFound;
}

std::size_t FindByteVector(const uint8_t* text, std::size_t size, uint8_t byte) {
  return HasAvx2 ? FindByteAvx2(text, size, byte) : FindByteSse2(text, size, byte);
}

#elif defined(__aarch64__)

struct NeonClass {
  explicit NeonClass(const Probe& probe)
      : offset(probe.offset), orBits(vdupq_n_u8(probe.byteClass.orBits)), target(vdupq_n_u8(probe.byteClass.target)) {
    for (std::size_t i = 0; i < ExtraCount; ++i) extras[i] = vdupq_n_u8(probe.byteClass.extras[i]);
  }
  // 0xFF for each of the 16 places from `place` whose probed byte is in the class, 0 for the others.
  template <bool Extras>
  uint8x16_t Members(const uint8_t* place) const {
    const uint8x16_t bytes = vld1q_u8(place + offset);
    uint8x16_t members = vceqq_u8(vorrq_u8(bytes, orBits), target);
    if constexpr (Extras) {
      const uint8x16_t accented = vorrq_u8(vorrq_u8(vceqq_u8(bytes, extras[0]), vceqq_u8(bytes, extras[1])),
                                           vorrq_u8(vceqq_u8(bytes, extras[2]), vceqq_u8(bytes, extras[3])));
      members = vorrq_u8(members, accented);
    }
    return members;
  }
  std::size_t offset;
  uint8x16_t orBits, target;
  uint8x16_t extras[ExtraCount];
};

// The candidate bits of a block are four per place, narrowed from the compare results.
template <bool Extras0, bool Extras1, bool Extras2>
std::size_t ScanVector(const uint8_t* text, std::size_t size, std::size_t& position, const Plan& plan) {
  constexpr std::size_t Width = 16;
  const NeonClass c0(plan.probes[0]), c1(plan.probes[1]), c2(plan.probes[2]);
  std::size_t block = position;
  for (; block + plan.reach + Width <= size; block += Width) {
    const uint8_t* place = text + block;
    const uint8x16_t all = vandq_u8(vandq_u8(c0.Members<Extras0>(place), c1.Members<Extras1>(place)),
                                    c2.Members<Extras2>(place));
    const uint64_t candidates = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(all), 4)), 0);
    if (candidates == 0) continue;
    const std::size_t found = FirstMatchAmong(text, size, block, candidates & 0x1111111111111111u, plan.pattern, 4);
    if (found != NotFound) return found;
  }
  position = block;
  return NotFound;
}

// Four vectors one at a time (where the lines of most texts end), four at a time, one at a time,
// then the bytes that are left.
std::size_t FindByteVector(const uint8_t* text, std::size_t size, uint8_t byte) {
  constexpr std::size_t Width = 16;
  const uint8x16_t wanted = vdupq_n_u8(byte);
  const auto equal = [&](std::size_t at) { return vceqq_u8(vld1q_u8(text + at), wanted); };
  // Four bits for each place where the byte is.
  const auto bits = [&](std::size_t at) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(equal(at)), 4)), 0);
  };
  std::size_t i = 0;
  for (; i < 4 * Width && i + Width <= size; i += Width) {
    if (const uint64_t found = bits(i)) return i + static_cast<std::size_t>(std::countr_zero(found)) / 4;
  }
  for (; i + 4 * Width <= size; i += 4 * Width) {
    const uint8x16_t any =
        vorrq_u8(vorrq_u8(equal(i), equal(i + Width)), vorrq_u8(equal(i + 2 * Width), equal(i + 3 * Width)));
    if (vmaxvq_u8(any) != 0) break;  // the loop below finds it
  }
  for (; i + Width <= size; i += Width) {
    if (const uint64_t found = bits(i)) return i + static_cast<std::size_t>(std::countr_zero(found)) / 4;
  }
  return FindByteOneByOne(text, i, size, byte);
}

#else

template <bool Extras0, bool Extras1, bool Extras2>
std::size_t ScanVector(const uint8_t*, std::size_t, std::size_t&, const Plan&) {
  return NotFound;
}

std::size_t FindByteVector(const uint8_t* text, std::size_t size, uint8_t byte) {
  return FindByteOneByOne(text, 0, size, byte);
}

#endif

// The vector loop for the plan: each probe tests its extras only when it has some.
std::size_t ScanVector(const uint8_t* text, std::size_t size, std::size_t& position, const Plan& plan) {
  using Scan = std::size_t (*)(const uint8_t*, std::size_t, std::size_t&, const Plan&);
  static constexpr std::array<Scan, 8> Scans = {
      ScanVector<false, false, false>, ScanVector<true, false, false>, ScanVector<false, true, false>,
      ScanVector<true, true, false>,   ScanVector<false, false, true>, ScanVector<true, false, true>,
      ScanVector<false, true, true>,   ScanVector<true, true, true>};
  std::size_t choice = 0;
  for (std::size_t i = 0; i < plan.probes.size(); ++i) choice |= plan.probes[i].byteClass.hasExtras ? 1u << i : 0u;
  return Scans[choice](text, size, position, plan);
}

// Whether every byte of the pattern is one that some byte folds to (folding is idempotent, so
// those are the bytes that fold to themselves) and none is the NUL that ends a line.
bool IsFoldedWithoutNul(std::string_view pattern) {
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte != 0 && Folded[byte] == byte;
  });
}

}  // namespace

std::size_t FindByte(const uint8_t* text, std::size_t size, uint8_t byte) {
  return FindByteVector(text, size, byte);
}

std::size_t FindFolded(const uint8_t* text, std::size_t size, std::size_t start, std::string_view pattern) {
  if (pattern.empty() || !IsFoldedWithoutNul(pattern)) return NotFound;
  if (start > size || size - start < pattern.size()) return NotFound;
  const Plan plan = MakePlan(pattern);
  std::size_t position = start;
  const std::size_t found = ScanVector(text, size, position, plan);
  if (found != NotFound) return found;
  return ScanOneByOne(text, size, position, plan);
}

}  // namespace selfdoc
