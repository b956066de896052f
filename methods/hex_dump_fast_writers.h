// The fast line writers of the hex dump, for hex_dump_fast.cpp to choose among, and what they
// share: the short texts and the seam, the digits encoded ahead into a window, and the SSSE3
// encoding of 16 bytes. The template writer is in hex_dump_fast_template.cpp, the writers
// dedicated to one kind of layout in hex_dump_fast_writers.cpp.
//
// Each writes the first `lines` lines of the plan's fast lines from `out` on and returns the
// cursor after them. The writers take the plan by reference: a copy made just after the plan is
// written would wait for those stores to reach the cache, which costs a short call more than
// reloading a few fields costs a long one.
#pragma once

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "methods/hex_dump_fast.h"
#include "methods/hex_encode.h"

namespace korrin::hex {

// The longest unit, and so the longest line, a template holds.
constexpr uint32_t kTemplateBytes = 1024;

// Any line of at most kTemplateBytes bytes, whatever its groups and texts (SSSE3).
__attribute__((target("ssse3"))) char* WriteTemplateLines(const DumpPlan& plan, uint32_t lines,
                                                          char* out);

// No spacer: the line's groups meet, and its digits are one run; the SSSE3 one encodes whole
// 16-byte steps by pshufb.
char* WriteContiguousLines(const DumpPlan& plan, uint32_t lines, char* out);
__attribute__((target("ssse3"))) char* WriteContiguousLinesSsse3(const DumpPlan& plan,
                                                                 uint32_t lines, char* out);
// Bytes of two digits with a one-byte spacer, with SSE2 alone or with SSSE3.
char* WriteSpacedPairLinesSse2(const DumpPlan& plan, uint32_t lines, char* out);
__attribute__((target("ssse3"), flatten)) char* WriteSpacedPairLinesSsse3(const DumpPlan& plan,
                                                                          uint32_t lines,
                                                                          char* out);
// A group and its spacer fit in 16 bytes.
char* WriteUnitGroupLines(const DumpPlan& plan, uint32_t lines, char* out);
// Groups of up to 16 characters with a spacer too long to share their store.
char* WriteWindowedGroupLines(const DumpPlan& plan, uint32_t lines, char* out);
// Groups longer than 16 characters.
char* WriteLongGroupLines(const DumpPlan& plan, uint32_t lines, char* out);

// ---- Texts -----------------------------------------------------------------------------------

// Input bytes encoded at a time into a DigitWindow: its digits hold a template unit's.
constexpr uint32_t kWindowBytes = 1024;
// The most digits that WindowDigits can hand out at once.
constexpr uint32_t kWindowReach = 2 * kWindowBytes - 1;

inline char* PutShortText(const LineText& text, char* out) {
  std::memcpy(out, text.padded, kShortTextLimit);
  return out + text.length;
}

inline char* PutSeam(const DumpPlan& plan, char* out) {
  if (plan.seam.length <= kShortTextLimit) {
    if (plan.seam.length != 0) std::memcpy(out, plan.seam.padded, kShortTextLimit);
    return out + plan.seam.length;
  }
  return PutShortText(plan.linestart, PutShortText(plan.lineend, out));
}

// ---- Digits from a window ------------------------------------------------------------------

// Stream digits encoded ahead into a buffer on the stack, kWindowBytes input bytes at a time,
// so that groups can be copied out of it with 16-byte loads. The loads come long after the
// stores that wrote the digits, and so never wait on them.
struct DigitWindow {
  uint32_t start;  // the stream positions held: [start, end), start even
  uint32_t end;
  uint32_t limit;  // the stream position after the last digit wanted
  char digits[2 * kWindowBytes + 2 * kShortTextLimit];  // and what a last group's load reads
};

// Writes the 2 * count digits of `count` bytes.
using Encoder = char* (*)(const uint8_t* in, uint32_t count, char* out);

// Refills the window to start at `position` (or just before it).
template <Encoder Encode>
__attribute__((noinline)) void RefillWindow(DigitWindow& window, const uint8_t* input,
                                            uint32_t position) {
  window.start = position & ~1u;
  const uint32_t bytes = std::min(kWindowBytes, (window.limit + 1) / 2 - window.start / 2);
  Encode(input + window.start / 2, bytes, window.digits);
  window.end = window.start + 2 * bytes;
}

// The buffered digits from `position` on, at least `count` of them (count <= kWindowReach).
template <Encoder Encode = EncodeBytes>
inline const char* WindowDigits(DigitWindow& window, const uint8_t* input, uint32_t position,
                                uint32_t count) {
  if (position + count > window.end) RefillWindow<Encode>(window, input, position);
  return window.digits + (position - window.start);
}

// ---- Digits by pshufb ----------------------------------------------------------------------

// The digits of 16 bytes' high and of their low nibbles, by pshufb from `digits` (kHexDigits);
// `lowNibble` holds 0x0F in every byte.
struct SixteenDigits {
  __m128i high, low;
};

__attribute__((target("ssse3"))) inline SixteenDigits DigitsOfSixteen(__m128i digits,
                                                                      __m128i lowNibble,
                                                                      const uint8_t* in) {
  const __m128i bytes = Load(in);
  return {_mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble)),
          _mm_shuffle_epi8(digits, _mm_and_si128(bytes, lowNibble))};
}

// Writes the 32 digits of 16 bytes by pshufb from kHexDigits (in `digits`).
__attribute__((target("ssse3"))) inline void EncodeSixteenSsse3(__m128i digits, const uint8_t* in,
                                                                char* out) {
  const SixteenDigits d = DigitsOfSixteen(digits, _mm_set1_epi8(0x0F), in);
  Store(out, _mm_unpacklo_epi8(d.high, d.low));
  Store(out + 16, _mm_unpackhi_epi8(d.high, d.low));
}

}  // namespace korrin::hex
