// The hex dump's fast lines: the leading lines of digits alone, written with as few stores as
// can be, since stores bound the speed here. Each text and each group is as few stores as it
// can be: the first line's linestart, then for every line its groups and its seam, the lineend
// with the next line's linestart after it; a writer returns its cursor before that last
// linestart, which the next line writes again. The writers take the plan by reference: a copy
// made just after the plan is written would wait for those stores to reach the cache, which
// costs a short call more than reloading a few fields costs a long one.
#include "methods/hex_dump_fast.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "methods/hex_encode.h"

namespace korrin::hex {

namespace {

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

// ---- The line writers ----------------------------------------------------------------------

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

char* WriteSpacedPairLinesSse2(const DumpPlan& plan, uint32_t lines, char* out) {
  const __m128i spacer = _mm_set1_epi16(static_cast<uint8_t>(plan.spacer.bytes[0]));
  return SpacedPairLines(plan, lines, out, [spacer](const uint8_t* in, char* at) {
    PutSixteenSpacedPairsSse2(in, spacer, at);
  });
}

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

// flatten: the step, called from the shared loop, is inlined here, in SSSE3 code.
__attribute__((target("ssse3"), flatten)) char* WriteSpacedPairLinesSsse3(const DumpPlan& plan,
                                                                          uint32_t lines,
                                                                          char* out) {
  const SpacedPairConstants constants = MakeSpacedPairConstants(plan.spacer.bytes[0]);
  return SpacedPairLines(plan, lines, out, [&constants](const uint8_t* in, char* at) {
    PutSixteenSpacedPairs(constants, in, at);
  });
}

// ---- Lines from a template ---------------------------------------------------------------
// Any line of at most kTemplateBytes bytes, whatever its groups and texts: a unit of one or
// more lines is laid out once per call as 16-byte pieces, each its digits (encoded in a
// register from an 8-byte load of the input, or loaded from a DigitWindow encoded ahead on the
// stack), one pshufb that puts them in their places (0x80, which pshufb turns into 0, where
// the piece holds text), and an OR with the piece's text bytes.

// The longest unit, and so the longest line, a template holds.
constexpr uint32_t kTemplateBytes = 1024;
constexpr uint32_t kTemplatePieces = kTemplateBytes / 16;
// Units are made of whole lines, at least this long where the lines allow: the last piece of
// a unit is partly wasted, so longer units waste less, and shorter ones cost less to lay out.
constexpr uint32_t kUnitTarget = 256;
static_assert(kWindowReach >= kTemplateBytes, "a unit's digits fit one window");

struct LineTemplate {
  uint32_t lines;                               // lines per unit
  uint32_t length;                              // bytes per unit
  uint32_t digits;                              // stream characters per unit
  uint32_t digitStart[kTemplatePieces];         // the piece's first stream character in the unit
  alignas(16) uint8_t shuffle[kTemplateBytes];  // per byte: its digit from digitStart, or 0x80
  alignas(16) char text[kTemplateBytes + kShortTextLimit];  // per byte: its text byte, or 0
  // The same pieces with their digits encoded in registers straight from the input, where
  // every piece's digits lie within the 8 bytes from its first digit's byte: per piece, the
  // input byte offset in the unit, and per byte its nibble among those 16, or 0x80.
  uint32_t inputStart[kTemplatePieces];
  alignas(16) uint8_t nibbleShuffle[kTemplateBytes];
  bool fromInput;  // the unit's digits are even in number, and its pieces' within reach
};

// One line's map, the first step of laying out a unit: per byte of the line and of the 16
// after it, the number of the line's digits before it, kTextByte added where it holds text.
constexpr uint16_t kTextByte = 0x8000;
constexpr uint32_t kLineMapEntries = kTemplateBytes + 16;

// Lays `text` out at line offset `at` in the map and in t.text; returns the offset after it.
inline uint32_t LayText(LineTemplate& t, uint16_t* map, const LineText& text, uint32_t at,
                        uint32_t digits) {
  if (text.length <= kShortTextLimit)
    std::memcpy(t.text + at, text.padded, kShortTextLimit);
  else
    std::memcpy(t.text + at, text.bytes, text.length);
  const auto entry = static_cast<uint16_t>(kTextByte | digits);
  for (uint32_t i = 0; i < text.length; ++i) map[at + i] = entry;
  return at + text.length;
}

// Lays out `lines` lines (lines * lineLength <= kTemplateBytes): the first line's text and map,
// then the other lines' text as copies, and each piece from the map at its offset in its line.
// `map` holds kLineMapEntries. Not inlined: on 32-bit x86 its registers would crowd the unit
// loops' out of their registers.
__attribute__((noinline)) void LayOutTemplate(const DumpPlan& plan, uint32_t lines, LineTemplate& t,
                                              uint16_t* map) {
  t.lines = lines;
  t.length = lines * plan.lineLength;
  t.digits = lines * plan.lineDigits;
  const uint32_t pieces = (t.length + 15) / 16;
  uint32_t at = 0;
  uint32_t digits = 0;
  at = LayText(t, map, plan.linestart, at, digits);
  for (uint32_t group = 0; group < plan.linelen; ++group) {
    if (group != 0) at = LayText(t, map, plan.spacer, at, digits);
    for (uint32_t i = 0; i < plan.hexlen; i += 16) Store(t.text + at + i, _mm_setzero_si128());
    for (uint32_t i = 0; i < plan.hexlen; ++i) map[at++] = static_cast<uint16_t>(digits++);
  }
  at = LayText(t, map, plan.lineend, at, digits);
  // The next line's first bytes, and the text of the unit's other lines.
  const uint32_t lineLength = plan.lineLength;
  for (uint32_t i = lineLength; i < lineLength + 16; ++i)
    map[i] = static_cast<uint16_t>(map[i - lineLength] + plan.lineDigits);
  if (lineLength < 16) {
    for (uint32_t to = lineLength; to < 16 * pieces; ++to) t.text[to] = t.text[to - lineLength];
  } else {  // from the first line and the 16 bytes after it, which the first copy writes
    for (uint32_t to = lineLength, from = 0; to < 16 * pieces; to += 16) {
      std::memcpy(t.text + to, t.text + from, 16);
      from += 16;
      if (from >= lineLength) from -= lineLength;
    }
  }
  // Each piece: its digits counted from its first (kTextByte, saturated to 0x80, on text).
  __m128i beyond = _mm_setzero_si128();  // the pieces' nibbles of 16, out of reach
  uint32_t offset = 0;                   // the piece's offset in its line
  uint32_t lineStart = 0;                // the stream character its line starts with
  for (uint32_t piece = 0; piece < pieces; ++piece) {
    const uint32_t first = map[offset] & ~uint32_t{kTextByte};
    const uint32_t start = lineStart + first;  // a piece without digits: the next digit
    const __m128i from = _mm_set1_epi16(static_cast<int16_t>(first));
    const __m128i shuffle = _mm_packs_epi16(_mm_sub_epi16(Load(map + offset), from),
                                            _mm_sub_epi16(Load(map + offset + 8), from));
    const __m128i nibbles = _mm_add_epi8(shuffle, _mm_set1_epi8(static_cast<char>(start & 1)));
    Store(reinterpret_cast<char*>(t.shuffle + 16 * piece), shuffle);
    Store(reinterpret_cast<char*>(t.nibbleShuffle + 16 * piece), nibbles);
    __m128i reach = _mm_cmpeq_epi8(nibbles, _mm_set1_epi8(16));
    if (16 * piece + 16 > t.length) {  // the last piece: only its bytes within the unit count
      const uint32_t within = t.length - 16 * piece;
      reach = _mm_and_si128(reach, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(within)),
                                                  _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                                11, 12, 13, 14, 15)));
    }
    beyond = _mm_or_si128(beyond, reach);
    t.digitStart[piece] = start;
    t.inputStart[piece] = start / 2;
    for (offset += 16; offset >= lineLength; offset -= lineLength) lineStart += plan.lineDigits;
  }
  t.fromInput = t.digits % 2 == 0 && _mm_movemask_epi8(beyond) == 0;
}

// Writes the 32 digits of 16 bytes by pshufb from kHexDigits (in `digits`).
__attribute__((target("ssse3"))) inline void EncodeSixteenSsse3(__m128i digits, const uint8_t* in,
                                                                char* out) {
  const SixteenDigits d = DigitsOfSixteen(digits, _mm_set1_epi8(0x0F), in);
  Store(out, _mm_unpacklo_epi8(d.high, d.low));
  Store(out + 16, _mm_unpackhi_epi8(d.high, d.low));
}

// Writes the 2 * count digits of `count` bytes, 16 bytes at a time by pshufb from kHexDigits.
__attribute__((target("ssse3"))) char* EncodeBytesSsse3(const uint8_t* in, uint32_t count,
                                                        char* out) {
  const __m128i digits = Load(kHexDigits);
  for (; count >= 16; count -= 16, in += 16, out += 32) EncodeSixteenSsse3(digits, in, out);
  return EncodeBytes(in, count, out);
}

// The step of WriteContiguousLinesSsse3, SSSE3 code itself so that it is inlined there.
struct EncodeStepSsse3 {
  __attribute__((target("ssse3"))) void operator()(const uint8_t* in, char* out) const {
    EncodeSixteenSsse3(digits, in, out);
  }
  __m128i digits;  // kHexDigits
};

// WriteContiguousLines with whole 16-byte steps encoded by pshufb.
__attribute__((target("ssse3"))) char* WriteContiguousLinesSsse3(const DumpPlan& plan,
                                                                 uint32_t lines, char* out) {
  if (plan.lineDigits % 32 != 0) return WriteContiguousLines(plan, lines, out);
  return WholeStepLines(plan, lines, out, EncodeStepSsse3{Load(kHexDigits)});
}

// Writes the first `pieces` pieces of a unit whose digits start at `digits`.
__attribute__((target("ssse3"))) inline void PutUnit(const LineTemplate& t, uint32_t pieces,
                                                     const char* digits, char* out) {
  for (uint32_t piece = 0; piece < pieces; ++piece) {
    const __m128i placed =
        _mm_shuffle_epi8(Load(digits + t.digitStart[piece]), Load(t.shuffle + 16 * piece));
    Store(out + 16 * piece, _mm_or_si128(placed, Load(t.text + 16 * piece)));
  }
}

// Writes the `pieces` pieces of a unit whose input starts at `in`, each from an 8-byte load of
// the input there: its 16 digits, then the pieces' own shuffle. No digit is stored before its
// place in the output, which costs fewer stores than the window. Two pieces a turn of the
// loop: on 32-bit x86 that alone takes a tenth off a unit.
__attribute__((target("ssse3"))) inline void PutUnitFromInput(const LineTemplate& t,
                                                              uint32_t pieces, const uint8_t* in,
                                                              char* out) {
  const __m128i digits = Load(kHexDigits);
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
#pragma GCC unroll 2
  for (uint32_t piece = 0; piece < pieces; ++piece) {
    const __m128i bytes =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + t.inputStart[piece]));
    const __m128i nibbles =
        _mm_and_si128(_mm_unpacklo_epi8(_mm_srli_epi16(bytes, 4), bytes), lowNibble);
    const __m128i placed =
        _mm_shuffle_epi8(_mm_shuffle_epi8(digits, nibbles), Load(t.nibbleShuffle + 16 * piece));
    Store(out + 16 * piece, _mm_or_si128(placed, Load(t.text + 16 * piece)));
  }
}

// The lines of a unit, of `lines` to write: at least kUnitTarget bytes where they reach it, and
// an even number of digits, which keeps every unit's input starting on a whole byte. Where the
// template holds it, a unit of whole pieces, which wastes no part of a store.
uint32_t UnitLines(const DumpPlan& plan, uint32_t lines) {
  const uint32_t fewest = std::min(lines, (kUnitTarget + plan.lineLength - 1) / plan.lineLength);
  uint32_t wholePieces = 16u >> std::min(4, std::countr_zero(plan.lineLength));
  if (plan.lineDigits % 2 != 0 && wholePieces == 1) wholePieces = 2;
  const uint32_t whole = (fewest + wholePieces - 1) / wholePieces * wholePieces;
  if (whole <= lines && whole * plan.lineLength <= kTemplateBytes) return whole;
  if ((fewest * plan.lineDigits) % 2 != 0 && fewest < lines &&
      (fewest + 1) * plan.lineLength <= kTemplateBytes)
    return fewest + 1;
  return fewest;
}

__attribute__((target("ssse3"))) char* WriteTemplateLines(const DumpPlan& plan, uint32_t lines,
                                                          char* out) {
  LineTemplate t;
  const uint32_t unitLines = UnitLines(plan, lines);
  {
    uint16_t map[kLineMapEntries];  // its stack is the window's once it is laid out
    LayOutTemplate(plan, unitLines, t, map);
  }
  DigitWindow window;  // its digits are written before they are read
  window.start = window.end = 0;
  window.limit = lines * plan.lineDigits;
  const uint32_t pieces = (t.length + 15) / 16;
  uint32_t position = 0;
  uint32_t line = 0;
  // Units from the input while their 8-byte loads stay within it; the last ones from the
  // window.
  const uint32_t inputBytes = plan.digitCount / 2;
  if (t.fromInput) {
    for (; line + t.lines <= lines && position / 2 + t.digits / 2 + 8 <= inputBytes;
         line += t.lines, position += t.digits, out += t.length)
      PutUnitFromInput(t, pieces, plan.input + position / 2, out);
  }
  for (; line + t.lines <= lines; line += t.lines, position += t.digits, out += t.length) {
    PutUnit(t, pieces, WindowDigits<EncodeBytesSsse3>(window, plan.input, position, t.digits), out);
  }
  if (line < lines) {  // a unit's first lines: the bytes of the piece cut off are overwritten
    const uint32_t rest = lines - line;
    PutUnit(t, (rest * plan.lineLength + 15) / 16,
            WindowDigits<EncodeBytesSsse3>(window, plan.input, position, rest * plan.lineDigits),
            out);
    out += rest * plan.lineLength;
  }
  return out;
}

// Asks the processor itself, on first use: __builtin_cpu_supports would bring in the compiler
// runtime's load-time constructor, and nothing may run when the library is loaded. The answer
// never changes, so it is kept once known.
bool HasSsse3() {
  static constinit int known = -1;
  if (known < 0) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    known = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0 ? 1 : 0;
  }
  return known == 1;
}

// Whether the template writer takes the layout's fast lines (`ssse3`: SSSE3 allowed and there).
// Two dedicated writers stay, where they are faster still: lines of digits alone in whole
// 16-byte steps, encoded straight into the output, and bytes of two digits with a one-byte
// spacer, 16 to a line or a multiple of 16.
bool UsesTemplate(const DumpPlan& plan, bool ssse3) {
  if (!ssse3 || plan.lineLength > kTemplateBytes) return false;
  const bool shortTexts =
      plan.linestart.length <= kShortTextLimit && plan.lineend.length <= kShortTextLimit;
  const bool dedicated = (plan.spacer.length == 0 && plan.lineDigits % 32 == 0) ||
                         (plan.hexlen == 2 && plan.spacer.length == 1 && plan.linelen % 16 == 0);
  return !(shortTexts && dedicated);
}

// How many lines, from the first, the fast writers may write.
uint32_t FastLineCount(const DumpPlan& plan, bool usesTemplate) {
  if (plan.room < kLineSlack) return 0;
  if (!usesTemplate &&
      (plan.linestart.length > kShortTextLimit || plan.lineend.length > kShortTextLimit ||
       plan.spacer.length > kShortTextLimit))
    return 0;
  // The lines wholly within the digits and within `length`: all lineCount lines, or all but the
  // last, since `length` reaches into the last and the digits reach into every line it reaches.
  // Worked out without a division, which would cost a short call more than the rest of this.
  const uint64_t lines = plan.lineCount;
  const bool lastIsWhole =
      lines * plan.lineDigits <= plan.digitCount && lines * plan.lineLength <= plan.length;
  const uint32_t wholeLines = plan.lineCount - (lastIsWhole ? 0 : 1);
  if (plan.room - kLineSlack >= plan.length) return wholeLines;  // the slack holds the overhang
  return std::min(wholeLines, (plan.room - kLineSlack) / plan.lineLength);
}

// Writes the first `lines` lines with the writer for the layout.
char* WriteLines(const DumpPlan& plan, uint32_t lines, char* out, bool ssse3, bool usesTemplate) {
  if (usesTemplate) return WriteTemplateLines(plan, lines, out);
  if (plan.spacer.length == 0) {
    if (ssse3) return WriteContiguousLinesSsse3(plan, lines, out);
    return WriteContiguousLines(plan, lines, out);
  }
  if (plan.hexlen == 2 && plan.spacer.length == 1) {
    if (ssse3) return WriteSpacedPairLinesSsse3(plan, lines, out);
    return WriteSpacedPairLinesSse2(plan, lines, out);
  }
  if (plan.hexlen + plan.spacer.length <= 16) return WriteUnitGroupLines(plan, lines, out);
  if (plan.hexlen <= kShortTextLimit) return WriteWindowedGroupLines(plan, lines, out);
  return WriteLongGroupLines(plan, lines, out);
}

}  // namespace

uint32_t WriteFastLines(const DumpPlan& plan, char*& out, bool allowSsse3) {
  const bool ssse3 = allowSsse3 && HasSsse3();
  const bool usesTemplate = UsesTemplate(plan, ssse3);
  const uint32_t lines = FastLineCount(plan, usesTemplate);
  if (lines != 0) out = WriteLines(plan, lines, out, ssse3, usesTemplate);
  return lines;
}

}  // namespace korrin::hex
