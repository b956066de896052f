// The hex dump's digit encoders, shared by its exact lines and its fast lines: bytes to pairs of
// kHexDigits, 16 or 8 bytes at a time with SSE2, one at a time from a table of pairs.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "methods/hex_dump.h"

namespace korrin::hex {

static_assert(std::endian::native == std::endian::little, "digit pairs are stored as words");
static_assert(kHexDigits[9] - kHexDigits[0] == 9 && kHexDigits[15] - kHexDigits[10] == 5,
              "the SSE2 digits are computed from two contiguous runs");

struct DigitPairTable {
  char pairs[256][2];  // the high digit, then the low digit, of each byte value
};

constexpr DigitPairTable MakeDigitPairTable() {
  DigitPairTable table{};
  for (int value = 0; value < 256; ++value) {
    table.pairs[value][0] = kHexDigits[value >> 4];
    table.pairs[value][1] = kHexDigits[value & 15];
  }
  return table;
}

constexpr DigitPairTable kDigitPairs = MakeDigitPairTable();

inline __m128i Load(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}
inline void Store(char* out, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// kHexDigits[v] in each lane holding a v from 0 to 15.
inline __m128i DigitsOfNibbles(__m128i nibbles) {
  const __m128i beyondNine = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
  const __m128i letterGap = _mm_set1_epi8(static_cast<char>(kHexDigits[10] - kHexDigits[9] - 1));
  const __m128i digits = _mm_add_epi8(nibbles, _mm_set1_epi8(kHexDigits[0]));
  return _mm_add_epi8(digits, _mm_and_si128(beyondNine, letterGap));
}

inline __m128i HighNibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}
inline __m128i LowNibbles(__m128i bytes) { return _mm_and_si128(bytes, _mm_set1_epi8(0x0F)); }

// The 32 digits of 16 bytes: pairs 0 to 7 in `first`, 8 to 15 in `second`.
struct SixteenPairs {
  __m128i first;
  __m128i second;
};

inline SixteenPairs DigitPairsOf(const uint8_t* in) {
  const __m128i bytes = Load(in);
  const __m128i high = HighNibbles(bytes);
  const __m128i low = LowNibbles(bytes);
  return {DigitsOfNibbles(_mm_unpacklo_epi8(high, low)),
          DigitsOfNibbles(_mm_unpackhi_epi8(high, low))};
}

// Writes the 32 digits of 16 bytes.
inline void EncodeSixteen(const uint8_t* in, char* out) {
  const SixteenPairs pairs = DigitPairsOf(in);
  Store(out, pairs.first);
  Store(out + 16, pairs.second);
}

// Writes the 16 digits of 8 bytes.
inline void EncodeEight(const uint8_t* in, char* out) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
  Store(out, DigitsOfNibbles(_mm_unpacklo_epi8(HighNibbles(bytes), LowNibbles(bytes))));
}

// Writes the 2 * count digits of `count` bytes; reads and writes nothing beyond them.
inline char* EncodeBytes(const uint8_t* in, uint32_t count, char* out) {
  for (; count >= 16; count -= 16, in += 16, out += 32) EncodeSixteen(in, out);
  if (count >= 8) {
    EncodeEight(in, out);
    in += 8;
    out += 16;
    count -= 8;
  }
  for (; count != 0; --count, out += 2) std::memcpy(out, kDigitPairs.pairs[*in++], 2);
  return out;
}

// Writes the digit characters [position, position + count) of the input's digits, which must
// all exist.
inline char* WriteDigits(const uint8_t* input, uint32_t position, uint32_t count, char* out) {
  const uint8_t* byte = input + position / 2;
  if (count == 0) return out;
  if (position % 2 != 0) {  // starts on a low digit
    *out++ = kHexDigits[*byte++ & 15];
    --count;
  }
  out = EncodeBytes(byte, count / 2, out);
  if (count % 2 != 0) *out++ = kHexDigits[byte[count / 2] >> 4];  // ends on a high digit
  return out;
}

}  // namespace korrin::hex
