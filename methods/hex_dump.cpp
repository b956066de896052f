// Hexstring's dump, written in one pass straight into its output. No digit stream and no
// copies of the filler are built: the character at stream position p >= 2n is
// filler[(p - 2n) mod fillerLength], and the only storage besides the output is a digit window
// of about 1 KiB on the stack.
//
// A line is written one of two ways:
// - fast lines: every line of digits alone that ends at least LineSlack bytes before the
//   output does, when no text is longer than ShortTextLimit. Their stores may reach up to 16
//   bytes past the cursor; whatever they leave there is overwritten, since every byte from the
//   cursor on is written later. Stores bound the speed, so each text, group or run of groups
//   takes as few as it can (see the section on fast lines).
// - exact lines: the last line (the only one that can hold filler), the few that end near the
//   output's end, and every line of a layout with a long text. They store nothing past the end.
// Every length and stream position fits in 32 bits once HexDumpLength has accepted the
// layout: the whole dump is at most HexDumpMaxLength bytes and the stream its lines read is
// no longer than the dump.
#include "methods/hex_dump.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace korrin {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr char DefaultFiller[] = "0";  // the filler when the caller's is empty

static_assert(std::endian::native == std::endian::little, "digit pairs are stored as words");
static_assert(HexDigits[9] - HexDigits[0] == 9 && HexDigits[15] - HexDigits[10] == 5,
              "the SSE2 digits are computed from two contiguous runs");

// ---- Sizes ---------------------------------------------------------------------------------

constexpr uint64_t MaxLength = static_cast<uint64_t>(HexDumpMaxLength);

constexpr uint64_t Count(int32_t nonNegative) { return static_cast<uint64_t>(nonNegative); }

bool HasValidLengths(const HexDumpLayout& layout) {
  return layout.input.length >= 0 && layout.linestart.length >= 0 && layout.lineend.length >= 0 &&
         layout.spacer.length >= 0 && layout.filler.length >= 0;
}

// Stream characters per line: below 2^62.
uint64_t LineDigits(const HexDumpLayout& layout) {
  return Count(layout.hexlen) * Count(layout.linelen);
}

// Bytes per line of output: below 2^63, as each of its two products is below 2^62.
uint64_t LineLength(const HexDumpLayout& layout) {
  return Count(layout.linestart.length) + LineDigits(layout) +
         (Count(layout.linelen) - 1) * Count(layout.spacer.length) + Count(layout.lineend.length);
}

// Lines needed to reach past the last digit: at most 2^32.
uint64_t LineCount(const HexDumpLayout& layout) {
  const uint64_t digits = 2 * Count(layout.input.length);
  const uint64_t lineDigits = LineDigits(layout);
  return (digits + lineDigits - 1) / lineDigits;
}

// ---- Digits --------------------------------------------------------------------------------

struct DigitPairTable {
  char pairs[256][2];  // the high digit, then the low digit, of each byte value
};

constexpr DigitPairTable MakeDigitPairTable() {
  DigitPairTable table{};
  for (int value = 0; value < 256; ++value) {
    table.pairs[value][0] = HexDigits[value >> 4];
    table.pairs[value][1] = HexDigits[value & 15];
  }
  return table;
}

constexpr DigitPairTable DigitPairs = MakeDigitPairTable();

inline __m128i Load(const void* bytes) {
  return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}
inline void Store(char* out, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// HexDigits[v] in each lane holding a v from 0 to 15.
inline __m128i DigitsOfNibbles(__m128i nibbles) {
  const __m128i beyondNine = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
  const __m128i letterGap = _mm_set1_epi8(static_cast<char>(HexDigits[10] - HexDigits[9] - 1));
  const __m128i digits = _mm_add_epi8(nibbles, _mm_set1_epi8(HexDigits[0]));
  return _mm_add_epi8(digits, _mm_and_si128(beyondNine, letterGap));
}

inline __m128i HighNibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}
inline __m128i LowNibbles(__m128i bytes) { return _mm_and_si128(bytes, _mm_set1_epi8(0x0F)); }

// Writes the 32 digits of 16 bytes.
inline void EncodeSixteen(const uint8_t* in, char* out) {
  const __m128i bytes = Load(in);
  const __m128i high = HighNibbles(bytes);
  const __m128i low = LowNibbles(bytes);
  Store(out, DigitsOfNibbles(_mm_unpacklo_epi8(high, low)));
  Store(out + 16, DigitsOfNibbles(_mm_unpackhi_epi8(high, low)));
}

// Writes the 16 digits of 8 bytes.
inline void EncodeEight(const uint8_t* in, char* out) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
  const __m128i pairs = _mm_unpacklo_epi8(HighNibbles(bytes), LowNibbles(bytes));
  Store(out, DigitsOfNibbles(pairs));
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
  for (; count != 0; --count, out += 2) std::memcpy(out, DigitPairs.pairs[*in++], 2);
  return out;
}

// Writes the digit characters [position, position + count) of the stream, all of which lie
// within the input's digits.
inline char* WriteDigits(const uint8_t* input, uint32_t position, uint32_t count, char* out) {
  const uint8_t* byte = input + position / 2;
  if (count == 0) return out;
  if (position % 2 != 0) {  // starts on a low digit
    *out++ = HexDigits[*byte++ & 15];
    --count;
  }
  out = EncodeBytes(byte, count / 2, out);
  if (count % 2 != 0) *out++ = HexDigits[byte[count / 2] >> 4];  // ends on a high digit
  return out;
}

// ---- The plan of one call ------------------------------------------------------------------

// Texts up to this length take one 16-byte store on fast lines.
constexpr uint32_t ShortTextLimit = 16;
// How close to the output's end a fast line may end: more than any store reaches past its line.
constexpr uint32_t LineSlack = 2 * ShortTextLimit;
// Input bytes encoded at a time into a DigitWindow.
constexpr uint32_t WindowBytes = 512;
// Repeating runs are copied from stretches of up to about this many bytes, which stay in cache.
constexpr uint32_t PeriodicCopyLimit = 65536;

struct LineText {
  const char* bytes;
  uint32_t length;
  char padded[ShortTextLimit];  // the text and zeros after it, when it is short
};

struct DumpPlan {
  const uint8_t* input;
  uint32_t digitCount;  // 2 per input byte
  uint32_t hexlen;
  uint32_t linelen;
  uint32_t lineDigits;  // stream characters per line
  uint32_t lineLength;  // bytes per line of output
  uint32_t lineCount;
  LineText linestart;
  LineText lineend;
  LineText spacer;
  LineText seam;  // lineend then linestart: what lies between two lines; padded when short
  const char* filler;
  uint32_t fillerLength;
  const char* end;  // one past the output's last byte
};

LineText MakeLineText(ByteText text) {
  LineText line{text.bytes, static_cast<uint32_t>(text.length), {}};
  if (line.length != 0 && line.length <= ShortTextLimit)
    std::memcpy(line.padded, text.bytes, line.length);
  return line;
}

// Precondition: HexDumpLength(layout) is `length`, greater than 0.
DumpPlan MakePlan(const HexDumpLayout& layout, const char* out, uint32_t length) {
  DumpPlan plan{};
  plan.input = reinterpret_cast<const uint8_t*>(layout.input.bytes);
  plan.digitCount = 2 * static_cast<uint32_t>(layout.input.length);
  plan.hexlen = static_cast<uint32_t>(layout.hexlen);
  plan.linelen = static_cast<uint32_t>(layout.linelen);
  plan.lineDigits = plan.hexlen * plan.linelen;
  plan.lineLength = static_cast<uint32_t>(LineLength(layout));
  plan.lineCount = length / plan.lineLength;
  plan.linestart = MakeLineText(layout.linestart);
  plan.lineend = MakeLineText(layout.lineend);
  plan.spacer = MakeLineText(layout.spacer);
  plan.seam = LineText{nullptr, plan.lineend.length + plan.linestart.length, {}};
  if (plan.seam.length <= ShortTextLimit) {
    std::memcpy(plan.seam.padded, plan.lineend.padded, plan.lineend.length);
    std::memcpy(plan.seam.padded + plan.lineend.length, plan.linestart.padded,
                plan.linestart.length);
  }
  const bool defaultFiller = layout.filler.length == 0;
  plan.filler = defaultFiller ? DefaultFiller : layout.filler.bytes;
  plan.fillerLength = defaultFiller ? 1u : static_cast<uint32_t>(layout.filler.length);
  plan.end = out + length;
  return plan;
}

// ---- Exact lines ---------------------------------------------------------------------------

inline char* PutText(const LineText& text, char* out, const char* end) {
  if (text.length <= ShortTextLimit && static_cast<uint32_t>(end - out) >= ShortTextLimit) {
    std::memcpy(out, text.padded, ShortTextLimit);
  } else if (text.length != 0) {
    std::memcpy(out, text.bytes, text.length);
  }
  return out + text.length;
}

// Writes `count` more bytes that continue the last `period` bytes before `out`, which repeat
// with that period, copying from ever longer stretches of what is already written.
char* ExtendPeriodic(char* out, uint32_t period, uint32_t count) {
  while (count != 0) {
    const uint32_t chunk = std::min(period, count);
    std::memcpy(out, out - period, chunk);
    out += chunk;
    count -= chunk;
    if (period <= PeriodicCopyLimit / 2) period *= 2;  // twice the period is written now
  }
  return out;
}

// Writes `count` characters of the filler run from its character number `phase` on.
char* WriteFiller(const DumpPlan& plan, uint32_t phase, uint32_t count, char* out) {
  if (count == 0) return out;
  const uint32_t length = plan.fillerLength;
  if (length == 1) {
    std::memset(out, plan.filler[0], count);
    return out + count;
  }
  phase %= length;
  const uint32_t head = std::min(length - phase, count);  // up to the end of one filler
  std::memcpy(out, plan.filler + phase, head);
  out += head;
  count -= head;
  if (count == 0) return out;
  const uint32_t whole = std::min(length, count);
  std::memcpy(out, plan.filler, whole);
  return ExtendPeriodic(out + whole, length, count - whole);
}

// Writes the stream characters [position, position + count): digits, then filler.
char* WriteStream(const DumpPlan& plan, uint32_t position, uint32_t count, char* out) {
  if (position < plan.digitCount) {
    const uint32_t digits = std::min(count, plan.digitCount - position);
    out = WriteDigits(plan.input, position, digits, out);
    position += digits;
    count -= digits;
  }
  return WriteFiller(plan, position - plan.digitCount, count, out);
}

// Writes the groups of the line whose stream starts at `position`, spacers between them.
char* WriteSpacedGroups(const DumpPlan& plan, uint32_t position, char* out) {
  uint32_t group = 0;
  for (; group < plan.linelen && position < plan.digitCount; ++group) {
    if (group != 0) out = PutText(plan.spacer, out, plan.end);
    out = WriteStream(plan, position, plan.hexlen, out);
    position += plan.hexlen;
  }
  const uint32_t fillerGroups = plan.linelen - group;
  if (fillerGroups == 0) return out;
  // From here on each group is a spacer and `hexlen` filler characters, each starting
  // `hexlen` characters further into the run, so the groups repeat with this period.
  const uint32_t period = plan.fillerLength / std::gcd(plan.hexlen, plan.fillerLength);
  const uint32_t written = std::min(fillerGroups, period);
  char* const repeatStart = out;
  for (uint32_t i = 0; i < written; ++i, position += plan.hexlen) {
    out = PutText(plan.spacer, out, plan.end);
    out = WriteFiller(plan, position - plan.digitCount, plan.hexlen, out);
  }
  const uint32_t groupLength = plan.spacer.length + plan.hexlen;
  return ExtendPeriodic(out, static_cast<uint32_t>(out - repeatStart),
                        (fillerGroups - written) * groupLength);
}

// Writes the line whose stream starts at `position`, storing nothing past its end.
char* WriteExactLine(const DumpPlan& plan, uint32_t position, char* out) {
  out = PutText(plan.linestart, out, plan.end);
  if (plan.spacer.length == 0) {
    out = WriteStream(plan, position, plan.lineDigits, out);  // groups meet without a seam
  } else {
    out = WriteSpacedGroups(plan, position, out);
  }
  return PutText(plan.lineend, out, plan.end);
}

// ---- Fast lines ----------------------------------------------------------------------------
// Each writer takes the first `lines` lines, all of digits alone and all ending at least
// LineSlack bytes before the output does. Stores are what bounds the speed here, so each text
// and each group is as few stores as can be: the first line's linestart, then for every line
// its groups and its seam, the lineend with the next line's linestart after it; the writer
// returns its cursor before that last linestart, which the next line writes again. Each writer
// takes its own copy of the plan, which the stores to the output cannot alias, so that the
// plan stays in registers.

inline char* PutShortText(const LineText& text, char* out) {
  std::memcpy(out, text.padded, ShortTextLimit);
  return out + text.length;
}

inline char* PutSeam(const DumpPlan& plan, char* out) {
  if (plan.seam.length <= ShortTextLimit) {
    if (plan.seam.length != 0) std::memcpy(out, plan.seam.padded, ShortTextLimit);
    return out + plan.seam.length;
  }
  return PutShortText(plan.linestart, PutShortText(plan.lineend, out));
}

// Stream digits encoded ahead into a buffer on the stack, WindowBytes input bytes at a time,
// so that groups can be copied out of it with 16-byte loads. The loads come long after the
// stores that wrote the digits, and so never wait on them.
struct DigitWindow {
  uint32_t start;  // the stream positions held: [start, end), start even
  uint32_t end;
  uint32_t limit;  // the stream position after the last digit wanted
  char digits[2 * WindowBytes + 2 * ShortTextLimit];  // and what a last group's load reads
};

// Refills the window to start at `position` (or just before it).
__attribute__((noinline)) void RefillWindow(DigitWindow& window, const uint8_t* input,
                                            uint32_t position) {
  window.start = position & ~1u;
  const uint32_t bytes = std::min(WindowBytes, (window.limit + 1) / 2 - window.start / 2);
  EncodeBytes(input + window.start / 2, bytes, window.digits);
  window.end = window.start + 2 * bytes;
}

// The most digits that WindowDigits can hand out at once.
constexpr uint32_t WindowReach = 2 * WindowBytes - 1;

// The buffered digits from `position` on, at least `count` of them (count <= WindowReach).
inline const char* WindowDigits(DigitWindow& window, const uint8_t* input, uint32_t position,
                                uint32_t count) {
  if (position + count > window.end) RefillWindow(window, input, position);
  return window.digits + (position - window.start);
}

// No spacer: the line's groups meet, and its digits are one run.
char* WriteContiguousLines(const DumpPlan plan, uint32_t lines, char* out) {
  out = PutShortText(plan.linestart, out);
  if (plan.lineDigits % 32 == 0) {  // whole 16-byte steps: encode straight into the output
    const uint8_t* in = plan.input;
    for (uint32_t line = 0; line < lines; ++line) {
      for (uint32_t step = 0; step < plan.lineDigits; step += 32, in += 16, out += 32) {
        EncodeSixteen(in, out);
      }
      out = PutSeam(plan, out);
    }
    return out - plan.linestart.length;
  }
  DigitWindow window{0, 0, lines * plan.lineDigits, {}};
  uint32_t position = 0;
  const uint32_t chunk = WindowReach / 16 * 16;  // copied from one window at a time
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

// `count` groups of `hexlen` digits each followed by the spacer, one 16-byte store each: the
// digits masked in, the spacer laid over the bytes after them.
inline char* PutUnitGroups(const char* digits, uint32_t count, uint32_t hexlen, uint32_t unit,
                           __m128i keep, __m128i spacer, char* out) {
  for (; count != 0; --count, digits += hexlen, out += unit) {
    Store(out, _mm_or_si128(_mm_and_si128(Load(digits), keep), spacer));
  }
  return out;
}

// A group and its spacer fit in 16 bytes. The last group's spacer is overwritten by the seam.
char* WriteUnitGroupLines(const DumpPlan plan, uint32_t lines, char* out) {
  uint8_t keepBytes[16] = {};
  char spacerBytes[16] = {};
  std::memset(keepBytes, 0xFF, plan.hexlen);
  std::memcpy(spacerBytes + plan.hexlen, plan.spacer.bytes, plan.spacer.length);
  const __m128i keep = Load(keepBytes);
  const __m128i spacer = Load(spacerBytes);
  const uint32_t unit = plan.hexlen + plan.spacer.length;
  const uint32_t chunk = std::min(plan.linelen, WindowReach / plan.hexlen);  // groups at a time
  DigitWindow window{0, 0, lines * plan.lineDigits, {}};
  uint32_t position = 0;
  out = PutShortText(plan.linestart, out);
  for (uint32_t line = 0; line < lines; ++line) {
    if (plan.lineDigits <= WindowReach) {  // the whole line from one window
      const char* digits = WindowDigits(window, plan.input, position, plan.lineDigits);
      out = PutUnitGroups(digits, plan.linelen, plan.hexlen, unit, keep, spacer, out);
      position += plan.lineDigits;
    } else {
      for (uint32_t group = 0; group < plan.linelen;) {
        const uint32_t count = std::min(chunk, plan.linelen - group);
        const char* digits = WindowDigits(window, plan.input, position, count * plan.hexlen);
        out = PutUnitGroups(digits, count, plan.hexlen, unit, keep, spacer, out);
        group += count;
        position += count * plan.hexlen;
      }
    }
    out = PutSeam(plan, out - plan.spacer.length);
  }
  return out - plan.linestart.length;
}

// Groups of up to 16 characters with a spacer too long to share their store.
char* WriteWindowedGroupLines(const DumpPlan plan, uint32_t lines, char* out) {
  const uint32_t chunk = std::min(plan.linelen, WindowReach / plan.hexlen);  // groups at a time
  DigitWindow window{0, 0, lines * plan.lineDigits, {}};
  uint32_t position = 0;
  out = PutShortText(plan.linestart, out);
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t group = 0; group < plan.linelen;) {
      const uint32_t count = std::min(chunk, plan.linelen - group);
      const char* digits = WindowDigits(window, plan.input, position, count * plan.hexlen);
      for (uint32_t i = 0; i < count; ++i, digits += plan.hexlen) {
        if (group + i != 0) out = PutShortText(plan.spacer, out);
        std::memcpy(out, digits, ShortTextLimit);
        out += plan.hexlen;
      }
      group += count;
      position += count * plan.hexlen;
    }
    out = PutSeam(plan, out);
  }
  return out - plan.linestart.length;
}

// Groups longer than 16 characters, encoded straight into the output.
char* WriteLongGroupLines(const DumpPlan plan, uint32_t lines, char* out) {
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

// The two digits of `byte` and the spacer, with one byte more that the next store overwrites.
inline char* PutPairAndSpacer(uint8_t byte, uint32_t spacerWord, char* out) {
  uint16_t pair;
  std::memcpy(&pair, DigitPairs.pairs[byte], 2);
  const uint32_t unit = pair | spacerWord;
  std::memcpy(out, &unit, 4);
  return out + 3;
}

uint32_t SpacerWord(const DumpPlan& plan) {
  return static_cast<uint32_t>(static_cast<uint8_t>(plan.spacer.bytes[0])) << 16;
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
  const __m128i bytes = Load(in);
  const __m128i high = HighNibbles(bytes);
  const __m128i low = LowNibbles(bytes);
  const __m128i first = DigitsOfNibbles(_mm_unpacklo_epi8(high, low));  // pairs 0 to 7
  const __m128i second = DigitsOfNibbles(_mm_unpackhi_epi8(high, low));
  PutFourSpacedPairs(_mm_unpacklo_epi16(first, spacer), out);
  PutFourSpacedPairs(_mm_unpackhi_epi16(first, spacer), out + 12);
  PutFourSpacedPairs(_mm_unpacklo_epi16(second, spacer), out + 24);
  PutFourSpacedPairs(_mm_unpackhi_epi16(second, spacer), out + 36);
}

// Groups of one byte with a one-byte spacer, 16 at a time, with SSE2 alone.
char* WriteSpacedPairLines(const DumpPlan plan, uint32_t lines, char* out) {
  const uint8_t* in = plan.input;
  const uint32_t spacerWord = SpacerWord(plan);
  const __m128i spacer = _mm_set1_epi16(static_cast<int16_t>(spacerWord >> 16));
  out = PutShortText(plan.linestart, out);
  for (uint32_t line = 0; line < lines; ++line) {
    uint32_t group = plan.linelen;
    for (; group >= 16; group -= 16, in += 16, out += 48)
      PutSixteenSpacedPairsSse2(in, spacer, out);
    for (; group != 0; --group) out = PutPairAndSpacer(*in++, spacerWord, out);
    out = PutSeam(plan, out - 1);  // over the spacer after the last group
  }
  return out - plan.linestart.length;
}

// Where the 48 bytes of 16 groups "HL" + spacer come from: byte i of store s takes the high
// or the low digit of one input byte (0x80 elsewhere, which pshufb turns into 0), or the
// spacer.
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

constexpr SpacedPairMasks SpacedPairs = MakeSpacedPairMasks();

// The constants of the SSSE3 spaced-pair step, loaded once per call.
struct SpacedPairConstants {
  __m128i digits;  // HexDigits, for pshufb
  __m128i lowNibble;
  __m128i highDigit[3];
  __m128i lowDigit[3];
  __m128i spacer[3];  // the spacer in its places, zero elsewhere
};

__attribute__((target("ssse3"))) inline SpacedPairConstants MakeSpacedPairConstants(char spacer) {
  SpacedPairConstants constants;
  constants.digits = Load(HexDigits);
  constants.lowNibble = _mm_set1_epi8(0x0F);
  for (int store = 0; store < 3; ++store) {
    constants.highDigit[store] = Load(SpacedPairs.highDigit[store]);
    constants.lowDigit[store] = Load(SpacedPairs.lowDigit[store]);
    constants.spacer[store] = _mm_and_si128(_mm_set1_epi8(spacer), Load(SpacedPairs.spacer[store]));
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
  const __m128i bytes = Load(in);
  const __m128i high =
      _mm_shuffle_epi8(k.digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), k.lowNibble));
  const __m128i low = _mm_shuffle_epi8(k.digits, _mm_and_si128(bytes, k.lowNibble));
  PutSpacedPairStore(k, high, low, 0, out);
  PutSpacedPairStore(k, high, low, 1, out);
  PutSpacedPairStore(k, high, low, 2, out);
}

// Groups of one byte with a one-byte spacer, 16 at a time.
__attribute__((target("ssse3"))) char* WriteSpacedPairLinesSsse3(const DumpPlan plan,
                                                                 uint32_t lines, char* out) {
  const uint8_t* in = plan.input;
  const SpacedPairConstants constants = MakeSpacedPairConstants(plan.spacer.bytes[0]);
  out = PutShortText(plan.linestart, out);
  if (plan.linelen == 16) {  // the usual line, without a loop inside
    for (uint32_t line = 0; line < lines; ++line, in += 16) {
      PutSixteenSpacedPairs(constants, in, out);
      out = PutSeam(plan, out + 47);  // over the spacer after the last group
    }
    return out - plan.linestart.length;
  }
  const uint32_t spacerWord = SpacerWord(plan);
  for (uint32_t line = 0; line < lines; ++line) {
    uint32_t group = plan.linelen;
    for (; group >= 16; group -= 16, in += 16, out += 48) PutSixteenSpacedPairs(constants, in, out);
    for (; group != 0; --group) out = PutPairAndSpacer(*in++, spacerWord, out);
    out = PutSeam(plan, out - 1);  // over the spacer after the last group
  }
  return out - plan.linestart.length;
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

// How many lines, from the first, the fast path may write.
uint32_t FastLineCount(const DumpPlan& plan) {
  if (plan.linestart.length > ShortTextLimit || plan.lineend.length > ShortTextLimit ||
      plan.spacer.length > ShortTextLimit)
    return 0;
  const uint32_t length = plan.lineCount * plan.lineLength;
  if (length < LineSlack) return 0;
  const uint32_t digitLines = plan.digitCount / plan.lineDigits;
  return std::min(digitLines, (length - LineSlack) / plan.lineLength);
}

char* WriteFastLines(const DumpPlan& plan, uint32_t lines, char* out, bool allowSsse3) {
  if (plan.spacer.length == 0) return WriteContiguousLines(plan, lines, out);
  if (plan.hexlen == 2 && plan.spacer.length == 1) {
    if (allowSsse3 && HasSsse3()) return WriteSpacedPairLinesSsse3(plan, lines, out);
    return WriteSpacedPairLines(plan, lines, out);
  }
  if (plan.hexlen + plan.spacer.length <= 16) return WriteUnitGroupLines(plan, lines, out);
  if (plan.hexlen <= ShortTextLimit) return WriteWindowedGroupLines(plan, lines, out);
  return WriteLongGroupLines(plan, lines, out);
}

void WriteDump(const HexDumpLayout& layout, char* out, bool allowSsse3) {
  const int64_t length = HexDumpLength(layout);
  if (length <= 0) return;
  const DumpPlan plan = MakePlan(layout, out, static_cast<uint32_t>(length));
  const uint32_t fastLines = FastLineCount(plan);
  if (fastLines != 0) out = WriteFastLines(plan, fastLines, out, allowSsse3);
  for (uint32_t line = fastLines; line < plan.lineCount; ++line) {
    out = WriteExactLine(plan, line * plan.lineDigits, out);
  }
}

}  // namespace

int64_t HexDumpLength(const HexDumpLayout& layout) {
  if (layout.hexlen <= 0 || layout.linelen <= 0 || !HasValidLengths(layout)) return -1;
  if (layout.input.length == 0) return 0;
  const uint64_t lineLength = LineLength(layout);
  if (lineLength > MaxLength) return -1;
  const uint64_t length = LineCount(layout) * lineLength;  // below 2^32 * 2^31
  if (length > MaxLength) return -1;
  return static_cast<int64_t>(length);
}

void WriteHexDump(const HexDumpLayout& layout, char* out) { WriteDump(layout, out, true); }

void WriteHexDumpBaseline(const HexDumpLayout& layout, char* out) { WriteDump(layout, out, false); }

}  // namespace korrin
