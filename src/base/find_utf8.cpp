#include "base/find_utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "base/find_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "base/processor.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace selfdoc {
namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The code point at `at` (a character boundary) and the bytes it takes: ReplacementCharacter for
// bytes that begin none, as the viewer shows them.
Utf8Char CharacterAt(const uint8_t* text, std::size_t size, std::size_t at) {
  Utf8Char decoded = DecodeUtf8(std::span(text + at, size - at));
  if (decoded.status != Utf8Char::Status::Valid) decoded.codePoint = ReplacementCharacter;
  return decoded;
}

// The boundary of the character before the one at `boundary` (> 0): bytes that are not
// continuation bytes always begin a character, and a lead byte up to four bytes back begins the
// character that ends at `boundary` when it reaches exactly there; otherwise the byte before
// `boundary` is a stray continuation byte, a character of its own.
std::size_t PreviousBoundary(const uint8_t* text, std::size_t size, std::size_t boundary) {
  const std::size_t farthest = boundary >= 4 ? boundary - 4 : 0;
  for (std::size_t at = boundary - 1;; --at) {
    if (!IsContinuation(text[at])) return at + CharacterAt(text, size, at).length == boundary ? at : boundary - 1;
    if (at == farthest) return boundary - 1;
  }
}

// The boundary of the character that holds byte `at`.
std::size_t BoundaryHolding(const uint8_t* text, std::size_t size, std::size_t at) {
  return PreviousBoundary(text, size, at + 1);
}

// The search's fold of the character at `at`.
char32_t FoldAt(const uint8_t* text, std::size_t size, std::size_t at, std::size_t& length) {
  const Utf8Char decoded = CharacterAt(text, size, at);
  length = decoded.length;
  return SearchFold(decoded.codePoint);
}

// Whether the pattern is found from the character boundary `from`: its characters one after
// another, the dropped ones of the text passed over between them and after the last. The match's
// length, or 0.
std::size_t MatchLengthAt(const uint8_t* text, std::size_t size, std::size_t from, std::u32string_view pattern) {
  std::size_t at = from;
  for (std::size_t matched = 0; matched < pattern.size();) {
    if (at >= size || text[at] == 0) return 0;
    std::size_t length = 0;
    const char32_t folded = FoldAt(text, size, at, length);
    if (folded != DroppedBySearch) {
      if (folded != pattern[matched]) return 0;
      ++matched;
    } else if (matched == 0) {
      return 0;  // a match begins at a character the search compares
    }
    at += length;
  }
  for (std::size_t length = 0; at < size && text[at] != 0; at += length) {
    if (FoldAt(text, size, at, length) != DroppedBySearch) break;
  }
  return at - from;
}

// The start of the match whose `index`th character holds byte `at`: that many compared characters
// back on the same line, or NotFound where the line or `start` comes first.
std::size_t MatchStartBefore(const uint8_t* text, std::size_t size, std::size_t start, std::size_t at,
                             std::size_t index) {
  std::size_t boundary = BoundaryHolding(text, size, at);
  while (index > 0) {
    if (boundary <= start) return NotFound;
    boundary = PreviousBoundary(text, size, boundary);
    if (text[boundary] == 0) return NotFound;
    std::size_t length = 0;
    if (FoldAt(text, size, boundary, length) != DroppedBySearch) --index;
  }
  return boundary >= start ? boundary : NotFound;
}

// A byte set tested sixteen bytes at a time by two table look-ups ("shufti"): a byte is in the
// set when the bits its low nibble selects and those its high nibble selects meet. Each high nibble
// of the set's bytes has a bit of its own, so the test is exact while there are at most eight.
struct NibbleSet {
  std::array<uint8_t, 16> low{};
  std::array<uint8_t, 16> high{};
  std::array<bool, 256> members{};

  void Add(uint8_t byte) {
    members[byte] = true;
    const int highNibble = byte >> 4;
    const auto bit = static_cast<uint8_t>(1u << (highNibble % 8));
    high[static_cast<std::size_t>(highNibble)] = bit;
    low[byte & 0x0F] = static_cast<uint8_t>(low[byte & 0x0F] | bit);
  }
  bool Has(uint8_t byte) const { return members[byte]; }
};

void AddUtf8Bytes(char32_t codePoint, NibbleSet& lastBytes, NibbleSet& firstBytes) {
  std::string bytes;
  AppendUtf8(bytes, codePoint);
  lastBytes.Add(static_cast<uint8_t>(bytes.back()));
  firstBytes.Add(static_cast<uint8_t>(bytes.front()));
}

// How common a folded character is in text, higher for more common: the rarest one is probed.
int Commonness(char32_t folded) {
  constexpr std::u32string_view LettersByFrequency = U"etaoinshrdlcumwfgypbvkjxqz";
  if (folded == ' ') return 100;
  const std::size_t letter = LettersByFrequency.find(folded);
  if (letter != std::u32string_view::npos) return 90 - 3 * static_cast<int>(letter);
  if (folded < 0x80) return folded >= '0' && folded <= '9' ? 40 : 20;
  return 30;
}

// A search prepared: the pattern character probed, by the last bytes of the text's forms of it;
// and the character after it, by the first and last bytes of its forms. The byte after the probed
// one begins the next character, or a diacritical mark between the two (lead byte 0xCC or 0xCD, or
// one of three bytes or more).
//
// Where the text is ASCII, a match is the pattern's characters byte for byte, so the place of its
// last character is known too: `farOffset` bytes after the probed one, one of the ASCII forms of
// `far` (none where the last character has none). The vector scans test it at every place whose
// match would hold no byte of 0x80 or more.
struct Plan {
  std::u32string_view pattern;
  std::size_t probed = 0;
  NibbleSet probe;
  bool hasNext = false;
  NibbleSet nextFirst;
  NibbleSet nextLast;
  std::size_t farOffset = 0;  // 0: no test of the last character
  NibbleSet far;
  // The shifts that spread a bit over the pattern's length (AnyInWindows): doublings, 0 for
  // those not needed, then the second window's.
  std::array<int, 5> doublings{};
  int secondWindow = 0;
};

// The longest pattern whose ASCII place the 64 bytes of a vector scan's two loads cover.
constexpr std::size_t MostFarTested = 33;

Plan MakePlan(std::u32string_view pattern) {
  Plan plan;
  plan.pattern = pattern;
  plan.hasNext = pattern.size() >= 2;
  const std::size_t choices = plan.hasNext ? pattern.size() - 1 : 1;
  for (std::size_t i = 1; i < choices; ++i) {
    if (Commonness(pattern[i]) < Commonness(pattern[plan.probed])) plan.probed = i;
  }
  NibbleSet unused;
  for (const char32_t codePoint : CodePointsFoldingTo(pattern[plan.probed])) AddUtf8Bytes(codePoint, plan.probe, unused);
  if (plan.hasNext) {
    for (const char32_t codePoint : CodePointsFoldingTo(pattern[plan.probed + 1])) {
      AddUtf8Bytes(codePoint, plan.nextLast, plan.nextFirst);
    }
  }
  if (pattern.size() <= MostFarTested && pattern.size() - 1 > plan.probed + 1) {
    plan.farOffset = pattern.size() - 1 - plan.probed;
    for (const char32_t codePoint : CodePointsFoldingTo(pattern.back())) {
      if (codePoint < 0x80) plan.far.Add(static_cast<uint8_t>(codePoint));
    }
    int width = 1;
    for (std::size_t step = 0; width * 2 <= static_cast<int>(pattern.size()); width *= 2) plan.doublings[step++] = width;
    plan.secondWindow = static_cast<int>(pattern.size()) - width;
  }
  return plan;
}

bool BeginsAMarkOrALongCharacter(uint8_t byte) { return (byte & 0xFE) == 0xCC || byte >= 0xE0; }

// The match that the probe's byte at `at` may be part of, or NotFound.
TextMatch MatchThrough(const uint8_t* text, std::size_t size, std::size_t start, std::size_t at, const Plan& plan) {
  const std::size_t from = MatchStartBefore(text, size, start, at, plan.probed);
  if (from == NotFound) return {NotFound, 0};
  const std::size_t length = MatchLengthAt(text, size, from, plan.pattern);
  return length > 0 ? TextMatch{from, length} : TextMatch{NotFound, 0};
}

// Whether the probe's byte may stand at `at`, and the next character right after it.
bool IsCandidate(const uint8_t* text, std::size_t size, std::size_t at, const Plan& plan) {
  if (!plan.probe.Has(text[at])) return false;
  if (!plan.hasNext) return true;
  if (at + 1 >= size) return false;
  const uint8_t first = text[at + 1];
  if (BeginsAMarkOrALongCharacter(first)) return true;
  if (!plan.nextFirst.Has(first)) return false;
  return first < 0x80 || (at + 2 < size && plan.nextLast.Has(text[at + 2]));
}

// Tests the places from `position` one at a time. Matches are looked for in the order of the
// places their probed byte stands at, which is the order of their starts.
TextMatch ScanOneByOne(const uint8_t* text, std::size_t size, std::size_t start, std::size_t position,
                       const Plan& plan) {
  for (std::size_t at = position; at < size; ++at) {
    if (!IsCandidate(text, size, at, plan)) continue;
    const TextMatch match = MatchThrough(text, size, start, at, plan);
    if (match.offset != NotFound) return match;
  }
  return {NotFound, 0};
}

// The first match among the candidate places `bits` (bit i: place `block` + i).
TextMatch FirstMatchAmong(const uint8_t* text, std::size_t size, std::size_t start, std::size_t block, uint64_t bits,
                          const Plan& plan) {
  for (; bits != 0; bits &= bits - 1) {
    const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(bits));
    if (!IsCandidate(text, size, at, plan)) continue;
    const TextMatch match = MatchThrough(text, size, start, at, plan);
    if (match.offset != NotFound) return match;
  }
  return {NotFound, 0};
}

#if defined(__x86_64__)

#define SELFDOC_AVX2 __attribute__((target("avx2")))

constexpr std::size_t PrefetchDistance = 2048;


struct Avx2Set {
  SELFDOC_AVX2 explicit Avx2Set(const NibbleSet& set)
      : low(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.low.data())))),
        high(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.high.data())))) {}
  // 0 for each of the 32 bytes that are not in the set.
  SELFDOC_AVX2 __m256i Hits(__m256i bytes) const {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
    const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_and_si256(lows, highs);
  }
  __m256i low, high;
};

// The sifting by the last character (Plan), for 32 places at a time, and the places of a window of
// ASCII text tested as such: its values kept apart from the plan, in registers through the scan.
struct Avx2FarTest {
  SELFDOC_AVX2 explicit Avx2FarTest(const Plan& plan)
      : far(plan.far), probed(plan.probed), farOffset(plan.farOffset), doublings(plan.doublings),
        secondWindow(plan.secondWindow), probeAscii(AsciiForms(plan.pattern[plan.probed])),
        nextAscii(AsciiForms(plan.pattern[std::min(plan.probed + 1, plan.pattern.size() - 1)])),
        farAscii(AsciiForms(plan.pattern.back())) {}

  // The 64 bytes from the first that a match of a probed byte in the block may hold, where they
  // are all there; null otherwise.
  const uint8_t* Window(const uint8_t* text, std::size_t size, std::size_t block) const {
    return block >= probed && block - probed + 64 <= size ? text + block - probed : nullptr;
  }

  // The bytes of 0x80 or more among the 64 bytes from `window`.
  SELFDOC_AVX2 static uint64_t NotAscii(const uint8_t* window) {
    const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window))));
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 32))));
    return uint64_t{high} << 32 | low;
  }

  // Where every byte a match may hold is ASCII, a match is byte for byte: the places of the block
  // whose probed, next and last characters are there.
  SELFDOC_AVX2 uint32_t AsciiPlaces(const uint8_t* text, std::size_t block) const {
    return probeAscii.Places(text + block) & nextAscii.Places(text + block + 1) & farAscii.Places(text + block + farOffset);
  }

  // The places of the block that stay candidates: those whose match, were it ASCII, has the last
  // character at `farOffset`, and those whose match would hold a byte of 0x80 or more.
  SELFDOC_AVX2 uint32_t Sift(const uint8_t* text, std::size_t block, uint64_t notAscii) const {
    for (const int shift : doublings) notAscii |= notAscii >> shift;
    notAscii |= notAscii >> secondWindow;
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + block + farOffset));
    const auto lastHits = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(far.Hits(last), _mm256_setzero_si256())));
    return lastHits | static_cast<uint32_t>(notAscii);
  }

  // The ASCII forms of a folded character: a letter either case (the byte with bit 5 set), another
  // character itself; none for one of 0x80 or more.
  struct Forms {
    SELFDOC_AVX2 uint32_t Places(const uint8_t* at) const {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(bytes, caseBit), character)));
    }
    __m256i caseBit, character;
  };
  SELFDOC_AVX2 static Forms AsciiForms(char32_t folded) {
    const bool letter = folded >= 'a' && folded <= 'z';
    const auto byte = static_cast<char>(folded < 0x80 ? folded : 0x80);
    return {_mm256_set1_epi8(letter ? 0x20 : 0), _mm256_set1_epi8(byte)};
  }

  Avx2Set far;
  std::size_t probed, farOffset;
  std::array<int, 5> doublings;
  int secondWindow;
  Forms probeAscii, nextAscii, farAscii;
};

// The probe for 32 places at a time, and a first sifting of the character after each: its first
// byte a first byte of its forms, or one of 0x80 or more (IsCandidate then looks closer); then, for
// a pattern of three characters or more, by its last one, and in ASCII text by all three exactly.
SELFDOC_AVX2 TextMatch ScanAvx2(const uint8_t* text, std::size_t size, std::size_t start, std::size_t& position,
                                const Plan& plan) {
  constexpr std::size_t Width = 32;
  const Avx2Set probe(plan.probe), nextFirst(plan.nextFirst);
  const Avx2FarTest far(plan);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t block = position;
  for (; block + Width + 1 <= size; block += Width) {
    _mm_prefetch(reinterpret_cast<const char*>(text + block + PrefetchDistance), _MM_HINT_T0);
    const uint8_t* window = far.farOffset != 0 ? far.Window(text, size, block) : nullptr;
    const uint64_t notAscii = window != nullptr ? Avx2FarTest::NotAscii(window) : ~uint64_t{0};
    uint32_t bits;
    if (notAscii == 0) {
      bits = far.AsciiPlaces(text, block);
    } else {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + block));
      bits = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(probe.Hits(here), zero)));
      if (plan.hasNext) {
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + block + 1));
        const auto firstBytes = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(nextFirst.Hits(after), zero)));
        bits &= firstBytes | static_cast<uint32_t>(_mm256_movemask_epi8(after));
      }
      if (window != nullptr) bits &= far.Sift(text, block, notAscii);
    }
    if (bits == 0) continue;
    const TextMatch match = FirstMatchAmong(text, size, start, block, bits, plan);
    if (match.offset != NotFound) return match;
  }
  position = block;
  return {NotFound, 0};
}

TextMatch ScanVector(const uint8_t* text, std::size_t size, std::size_t start, std::size_t& position,
                     const Plan& plan) {
  if (!HasAvx2) return {NotFound, 0};
  return ScanAvx2(text, size, start, position, plan);
}

#elif defined(__aarch64__)

struct NeonSet {
  explicit NeonSet(const NibbleSet& set) : low(vld1q_u8(set.low.data())), high(vld1q_u8(set.high.data())) {}
  // 0xFF for each of the 16 bytes that are in the set, 0 for the others.
  uint8x16_t Members(uint8x16_t bytes) const {
    const uint8x16_t lows = vqtbl1q_u8(low, vandq_u8(bytes, vdupq_n_u8(0x0F)));
    const uint8x16_t highs = vqtbl1q_u8(high, vshrq_n_u8(bytes, 4));
    return vtstq_u8(lows, highs);
  }
  uint8x16_t low, high;
};

// As ScanAvx2, 16 places at a time.
TextMatch ScanVector(const uint8_t* text, std::size_t size, std::size_t start, std::size_t& position,
                     const Plan& plan) {
  constexpr std::size_t Width = 16;
  const NeonSet probe(plan.probe), nextFirst(plan.nextFirst);
  std::size_t block = position;
  for (; block + Width + 1 <= size; block += Width) {
    uint8x16_t candidates = probe.Members(vld1q_u8(text + block));
    if (plan.hasNext) {
      const uint8x16_t after = vld1q_u8(text + block + 1);
      candidates = vandq_u8(candidates, vorrq_u8(nextFirst.Members(after), vcgeq_u8(after, vdupq_n_u8(0x80))));
    }
    // Four bits a byte (the narrowed halves of each 16-bit lane), one of them kept.
    const uint64_t nibbles = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(candidates), 4)), 0) &
                             0x8888888888888888u;
    uint64_t bits = 0;
    for (uint64_t rest = nibbles; rest != 0; rest &= rest - 1) bits |= uint64_t{1} << (std::countr_zero(rest) / 4);
    if (bits == 0) continue;
    const TextMatch match = FirstMatchAmong(text, size, start, block, bits, plan);
    if (match.offset != NotFound) return match;
  }
  position = block;
  return {NotFound, 0};
}

#else

TextMatch ScanVector(const uint8_t*, std::size_t, std::size_t, std::size_t&, const Plan&) { return {NotFound, 0}; }

#endif

}  // namespace

TextMatch FindFoldedUtf8(const uint8_t* text, std::size_t size, std::size_t start, std::u32string_view pattern) {
  if (pattern.empty() || start >= size) return {NotFound, 0};
  const Plan plan = MakePlan(pattern);
  std::size_t position = start;
  const TextMatch found = ScanVector(text, size, start, position, plan);
  if (found.offset != NotFound) return found;
  return ScanOneByOne(text, size, start, position, plan);
}

}  // namespace selfdoc
