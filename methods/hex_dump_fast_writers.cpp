// The hex dump's fast line writers dedicated to one kind of layout: for the kinds where they are
// faster than the template writer (hex_dump_fast_template.cpp), and for every layout the
// template can't take (no SSSE3, longer lines). Stores bound the speed here, so each text and
// each group is as few stores as it can be: the first line's linestart, then for every line its
// groups and its seam, the lineend with the next line's linestart after it; a writer returns
// its cursor before that last linestart, which the next line writes again.
#include "methods/hex_dump_fast_writers.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "methods/hex_encode.h"

namespace korrin::hex {

namespace {

// Groups of a line that one window hands out at once.
uint32_t GroupsPerWindow(const DumpPlan& plan) {
  return std::min(plan.linelen, kWindowReach / plan.hexlen);
}

// Lines whose groups are copied out of a window, `chunk` groups at a time: each run goes to
// put(digits, first group of the run, count, out), which returns the cursor after it. The
// last `overhang` bytes put after a line's last group are the seam's to overwrite.
template <class PutRun>
[[gnu::always_inline]] inline char* WindowedGroupLines(const DumpPlan& plan, uint32_t lines,
                                                       char* out, uint32_t overhang,
                                                       PutRun putRun) {
  const uint32_t chunk = GroupsPerWindow(plan);
  DigitWindow window{0, 0, lines * plan.lineDigits, {}};
  uint32_t position = 0;
  out = PutShortText(plan.linestart, out);
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t group = 0; group < plan.linelen;) {
      const uint32_t count = std::min(chunk, plan.linelen - group);
      out = putRun(WindowDigits(window, plan.input, position, count * plan.hexlen), group, count,
                   out);
      group += count;
      position += count * plan.hexlen;
    }
    out = PutSeam(plan, out - overhang);
  }
  return out - plan.linestart.length;
}

// The seam read from the plan once, for a writer's loop: the stores to the output, which may
// alias the plan, can't make the loop read it again.
struct Seam {
  explicit Seam(const DumpPlan& plan)
      : padded(Load(plan.seam.padded)), length(plan.seam.length), plan_(plan) {}

  char* Put(char* out) const {
    if (length > kShortTextLimit) return PutSeam(plan_, out);
    if (length != 0) Store(out, padded);
    return out + length;
  }

  __m128i padded;
  uint32_t length;
  const DumpPlan& plan_;
};

// Lines of digits alone in whole 16-byte steps (lineDigits % 32 == 0), each step's 32 digits
// encoded straight into the output by encode(in, out). Inlined into each writer, so that an
// SSSE3 step runs in SSSE3 code.
template <class EncodeStep>
[[gnu::always_inline]] inline char* WholeStepLines(const DumpPlan& plan, uint32_t lines, char* out,
                                                   EncodeStep encode) {
  out = PutShortText(plan.linestart, out);
  const uint8_t* in = plan.input;
  const uint32_t lineDigits = plan.lineDigits;
  const Seam seam(plan);
  if (lineDigits == 32) {  // the usual line, without a loop inside
    for (uint32_t line = 0; line < lines; ++line, in += 16) {
      encode(in, out);
      out = seam.Put(out + 32);
    }
    return out - plan.linestart.length;
  }
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t step = 0; step < lineDigits; step += 32, in += 16, out += 32) encode(in, out);
    out = seam.Put(out);
  }
  return out - plan.linestart.length;
}

}  // namespace

// ---- Groups by a window, or encoded straight --------------------------------------------

// No spacer: the line's groups meet, and its digits are one run.
char* WriteContiguousLines(const DumpPlan& plan, uint32_t lines, char* out) {
  if (plan.lineDigits % 32 == 0) return WholeStepLines(plan, lines, out, EncodeSixteen);
  out = PutShortText(plan.linestart, out);
  DigitWindow window{0, 0, lines * plan.lineDigits, {}};
  uint32_t position = 0;
  const uint32_t chunk = kWindowReach / 16 * 16;  // copied from one window at a time
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t done = 0; done < plan.lineDigits;) {
      const uint32_t count = std::min(chunk, plan.lineDigits - done);
      const char* digits = WindowDigits(window, plan.input, position, count);
      for (uint32_t i = 0; i < count; i += 16) std::memcpy(out + i, digits + i, 16);
      out += count;
      position += count;
      done += count;
    }
    out = PutSeam(plan, out);
  }
  return out - plan.linestart.length;
}

// A group and its spacer fit in 16 bytes: one store each, the digits masked in, the spacer
// laid over the bytes after them. The last group's spacer is overwritten by the seam.
char* WriteUnitGroupLines(const DumpPlan& plan, uint32_t lines, char* out) {
  uint8_t keepBytes[16] = {};
  char spacerBytes[16] = {};
  std::memset(keepBytes, 0xFF, plan.hexlen);
  std::memcpy(spacerBytes + plan.hexlen, plan.spacer.bytes, plan.spacer.length);
  const __m128i keep = Load(keepBytes);
  const __m128i spacer = Load(spacerBytes);
  const uint32_t unit = plan.hexlen + plan.spacer.length;
  return WindowedGroupLines(plan, lines, out, plan.spacer.length,
                            [&](const char* digits, uint32_t, uint32_t count, char* at) {
                              for (; count != 0; --count, digits += plan.hexlen, at += unit) {
                                Store(at, _mm_or_si128(_mm_and_si128(Load(digits), keep), spacer));
                              }
                              return at;
                            });
}

// Groups of up to 16 characters with a spacer too long to share their store.
char* WriteWindowedGroupLines(const DumpPlan& plan, uint32_t lines, char* out) {
  return WindowedGroupLines(plan, lines, out, 0,
                            [&](const char* digits, uint32_t group, uint32_t count, char* at) {
                              for (uint32_t i = 0; i < count; ++i, digits += plan.hexlen) {
                                if (group + i != 0) at = PutShortText(plan.spacer, at);
                                std::memcpy(at, digits, kShortTextLimit);
                                at += plan.hexlen;
                              }
                              return at;
                            });
}

// Groups longer than 16 characters, encoded straight into the output.
char* WriteLongGroupLines(const DumpPlan& plan, uint32_t lines, char* out) {
  uint32_t position = 0;
  out = PutShortText(plan.linestart, out);
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t group = 0; group < plan.linelen; ++group, position += plan.hexlen) {
      if (group != 0) out = PutShortText(plan.spacer, out);
      out = WriteDigits(plan.input, position, plan.hexlen, out);
    }
    out = PutSeam(plan, out);
  }
  return out - plan.linestart.length;
}

// ---- Groups of one byte with a one-byte spacer ---------------------------------------------

namespace {

// The two digits of `byte` and the spacer, with one byte more that the next store overwrites.
inline char* PutPairAndSpacer(uint8_t byte, uint32_t spacerWord, char* out) {
  uint16_t pair;
  std::memcpy(&pair, kDigitPairs.pairs[byte], 2);
  const uint32_t unit = pair | spacerWord;
  std::memcpy(out, &unit, 4);
  return out + 3;
}

// 16 groups at a time by put_sixteen(in, out), 48 bytes each, the rest one at a time. Inlined
// into each writer, so that an SSSE3 step runs in SSSE3 code.
template <class PutSixteen>
[[gnu::always_inline]] inline char* SpacedPairLines(const DumpPlan& plan, uint32_t lines, char* out,
                                                    PutSixteen putSixteen) {
  const uint8_t* in = plan.input;
  out = PutShortText(plan.linestart, out);
  const Seam seam(plan);
  if (plan.linelen == 16) {  // the usual line, without a loop inside
    for (uint32_t line = 0; line < lines; ++line, in += 16) {
      putSixteen(in, out);
      out = seam.Put(out + 47);  // over the spacer after the last group
    }
    return out - plan.linestart.length;
  }
  const uint32_t spacerWord = static_cast<uint32_t>(static_cast<uint8_t>(plan.spacer.bytes[0]))
                              << 16;
  const uint32_t linelen = plan.linelen;
  for (uint32_t line = 0; line < lines; ++line) {
    uint32_t group = linelen;
    for (; group >= 16; group -= 16, in += 16, out += 48) putSixteen(in, out);
    for (; group != 0; --group) out = PutPairAndSpacer(*in++, spacerWord, out);
    out = seam.Put(out - 1);  // over the spacer after the last group
  }
  return out - plan.linestart.length;
}

// Four groups "HL" + spacer, 12 bytes stored as 16, from four 32-bit lanes "H L spacer 0":
// each lane's last byte is dropped, first within each 64-bit half, then between the halves.
inline void PutFourSpacedPairs(__m128i units, char* out) {
  const __m128i threeOfFour = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i nextThree = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF,
                                          static_cast<int>(0xFF000000u));
  const __m128i halves = _mm_or_si128(_mm_and_si128(units, threeOfFour),
                                      _mm_and_si128(_mm_srli_epi64(units, 8), nextThree));
  const __m128i lowSix = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  const __m128i highSix = _mm_set_epi32(0, -1, static_cast<int>(0xFFFF0000u), 0);
  const __m128i twelve = _mm_or_si128(_mm_and_si128(halves, lowSix),
                                      _mm_and_si128(_mm_srli_si128(halves, 2), highSix));
  Store(out, twelve);
}

// Writes 16 groups of one byte, each followed by the spacer: 48 bytes, with SSE2 alone.
inline void PutSixteenSpacedPairsSse2(const uint8_t* in, __m128i spacer, char* out) {
  const SixteenPairs pairs = DigitPairsOf(in);
  PutFourSpacedPairs(_mm_unpacklo_epi16(pairs.first, spacer), out);
  PutFourSpacedPairs(_mm_unpackhi_epi16(pairs.first, spacer), out + 12);
  PutFourSpacedPairs(_mm_unpacklo_epi16(pairs.second, spacer), out + 24);
  PutFourSpacedPairs(_mm_unpackhi_epi16(pairs.second, spacer), out + 36);
}

}  // namespace

char* WriteSpacedPairLinesSse2(const DumpPlan& plan, uint32_t lines, char* out) {
  const __m128i spacer = _mm_set1_epi16(static_cast<uint8_t>(plan.spacer.bytes[0]));
  return SpacedPairLines(plan, lines, out, [spacer](const uint8_t* in, char* at) {
    PutSixteenSpacedPairsSse2(in, spacer, at);
  });
}

namespace {

// Where the 48 bytes of 16 groups "HL" + spacer come from: byte i of store s takes the high
// or the low digit of one input byte (0x80 elsewhere, which pshufb turns into 0), or the
// spacer, 16 to a line or a multiple of 16.
struct SpacedPairMasks {
  uint8_t highDigit[3][16];
  uint8_t lowDigit[3][16];
  uint8_t spacer[3][16];
};

constexpr SpacedPairMasks MakeSpacedPairMasks() {
  SpacedPairMasks masks{};
  for (int store = 0; store < 3; ++store) {
    for (int i = 0; i < 16; ++i) {
      const int offset = 16 * store + i;
      const auto group = static_cast<uint8_t>(offset / 3);
      masks.highDigit[store][i] = offset % 3 == 0 ? group : uint8_t{0x80};
      masks.lowDigit[store][i] = offset % 3 == 1 ? group : uint8_t{0x80};
      masks.spacer[store][i] = offset % 3 == 2 ? uint8_t{0xFF} : uint8_t{0};
    }
  }
  return masks;
}

constexpr SpacedPairMasks kSpacedPairMasks = MakeSpacedPairMasks();

// The constants of the SSSE3 spaced-pair step, loaded once per call.
struct SpacedPairConstants {
  __m128i digits;  // kHexDigits, for pshufb
  __m128i lowNibble;
  __m128i highDigit[3];
  __m128i lowDigit[3];
  __m128i spacer[3];  // the spacer in its places, zero elsewhere
};

__attribute__((target("ssse3"))) inline SpacedPairConstants MakeSpacedPairConstants(char spacer) {
  SpacedPairConstants constants;
  constants.digits = Load(kHexDigits);
  constants.lowNibble = _mm_set1_epi8(0x0F);
  for (int store = 0; store < 3; ++store) {
    constants.highDigit[store] = Load(kSpacedPairMasks.highDigit[store]);
    constants.lowDigit[store] = Load(kSpacedPairMasks.lowDigit[store]);
    constants.spacer[store] =
        _mm_and_si128(_mm_set1_epi8(spacer), Load(kSpacedPairMasks.spacer[store]));
  }
  return constants;
}

// Store `store` (0 to 2) of the 48 bytes of 16 groups.
__attribute__((target("ssse3"))) inline void PutSpacedPairStore(const SpacedPairConstants& k,
                                                                __m128i high, __m128i low,
                                                                int store, char* out) {
  const __m128i digits = _mm_or_si128(_mm_shuffle_epi8(high, k.highDigit[store]),
                                      _mm_shuffle_epi8(low, k.lowDigit[store]));
  Store(out + 16 * store, _mm_or_si128(digits, k.spacer[store]));
}

// Writes 16 groups of one byte, each followed by the spacer: 48 bytes.
__attribute__((target("ssse3"))) inline void PutSixteenSpacedPairs(const SpacedPairConstants& k,
                                                                   const uint8_t* in, char* out) {
  const SixteenDigits d = DigitsOfSixteen(k.digits, k.lowNibble, in);
  PutSpacedPairStore(k, d.high, d.low, 0, out);
  PutSpacedPairStore(k, d.high, d.low, 1, out);
  PutSpacedPairStore(k, d.high, d.low, 2, out);
}

}  // namespace

// flatten: the step, called from the shared loop, is inlined here, in SSSE3 code.
__attribute__((target("ssse3"), flatten)) char* WriteSpacedPairLinesSsse3(const DumpPlan& plan,
                                                                          uint32_t lines,
                                                                          char* out) {
  const SpacedPairConstants constants = MakeSpacedPairConstants(plan.spacer.bytes[0]);
  return SpacedPairLines(plan, lines, out, [&constants](const uint8_t* in, char* at) {
    PutSixteenSpacedPairs(constants, in, at);
  });
}

namespace {

// The step of WriteContiguousLinesSsse3, SSSE3 code itself so that it is inlined there.
struct EncodeStepSsse3 {
  __attribute__((target("ssse3"))) void operator()(const uint8_t* in, char* out) const {
    EncodeSixteenSsse3(digits, in, out);
  }
  __m128i digits;  // kHexDigits
};

}  // namespace

// WriteContiguousLines with whole 16-byte steps encoded by pshufb.
__attribute__((target("ssse3"))) char* WriteContiguousLinesSsse3(const DumpPlan& plan,
                                                                 uint32_t lines, char* out) {
  if (plan.lineDigits % 32 != 0) return WriteContiguousLines(plan, lines, out);
  return WholeStepLines(plan, lines, out, EncodeStepSsse3{Load(kHexDigits)});
}

}  // namespace korrin::hex
