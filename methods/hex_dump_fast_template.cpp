// The hex dump's template writer, for any line of at most kTemplateBytes bytes, whatever its
// groups and texts: a unit of one or more lines is laid out once per call as 16-byte pieces,
// each its digits (encoded in a register from an 8-byte load of the input, or loaded from a
// DigitWindow encoded ahead on the stack), one pshufb that puts them in their places (0x80,
// which pshufb turns into 0, where the piece holds text), and an OR with the piece's text bytes.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "methods/hex_dump_fast_writers.h"
#include "methods/hex_encode.h"

namespace korrin::hex {

namespace {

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

// Writes the 2 * count digits of `count` bytes, 16 bytes at a time by pshufb from kHexDigits.
__attribute__((target("ssse3"))) char* EncodeBytesSsse3(const uint8_t* in, uint32_t count,
                                                        char* out) {
  const __m128i digits = Load(kHexDigits);
  for (; count >= 16; count -= 16, in += 16, out += 32) EncodeSixteenSsse3(digits, in, out);
  return EncodeBytes(in, count, out);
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

}  // namespace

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

}  // namespace korrin::hex
