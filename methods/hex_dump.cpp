// Hexstring's dump, worked out from its layout and written in one pass straight into its
// output. No digit stream and no copies of the filler are built: the character at stream
// position p >= 2n is filler[(p - 2n) mod fillerLength].
//
// The leading lines of digits alone go to the fast writers (methods/hex_dump_fast.h) when the
// texts are short; every other line is written here exactly: the last line (the only one that
// can hold filler), the few that end near the end of what is written, and every line of a
// layout with a long text. Exact lines store nothing past that end, and stop at it, so that a
// dump cut at its first NUL formats nothing after the cut.
#include "methods/hex_dump.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "methods/hex_dump_fast.h"
#include "methods/hex_encode.h"

namespace korrin {

namespace {

using hex::DumpPlan;
using hex::kShortTextLimit;
using hex::LineText;

constexpr char kDefaultFiller[] = "0";  // the filler when the caller's is empty
constexpr uint64_t kMaxLength = static_cast<uint64_t>(kHexDumpMaxLength);
// Repeating runs are copied from stretches of up to about this many bytes, which stay in cache.
constexpr uint32_t kPeriodicCopyLimit = 65536;

// ---- Sizes ---------------------------------------------------------------------------------

constexpr uint64_t Count(int32_t nonNegative) { return static_cast<uint64_t>(nonNegative); }
constexpr uint32_t Count32(int32_t nonNegative) { return static_cast<uint32_t>(nonNegative); }

// Every text length is 0 or more.
bool HasValidLengths(const HexDumpLayout& l) {
  return l.input.length >= 0 && l.linestart.length >= 0 && l.lineend.length >= 0 &&
         l.spacer.length >= 0 && l.filler.length >= 0;
}

// ---- The first NUL -------------------------------------------------------------------------
// The digits never hold one, so it lies in a text or in the filler run. Every line holds the
// same texts at the same places, so a text's NUL falls in the first line; only the last line
// holds filler. Every offset here lies within the dump, so within 31 bits.

constexpr uint32_t kNoNul = UINT32_MAX;  // a text, line or dump without a NUL byte

// The index of the first NUL byte of `text`, or kNoNul.
uint32_t FirstNul(ByteText text) {
  if (text.length <= 0) return kNoNul;
  const void* nul = std::memchr(text.bytes, 0, static_cast<size_t>(text.length));
  return nul == nullptr ? kNoNul
                        : static_cast<uint32_t>(static_cast<const char*>(nul) - text.bytes);
}

// `base` + `offset`, or kNoNul when the offset is kNoNul.
uint32_t At(uint32_t base, uint32_t offset) { return offset == kNoNul ? kNoNul : base + offset; }

// Where a line's stream character `s` (s below the line's digits) lands in the line: after
// linestart and a spacer per group.
uint32_t LineOffsetOf(const HexDumpLayout& l, uint32_t s) {
  return Count32(l.linestart.length) + s + s / Count32(l.hexlen) * Count32(l.spacer.length);
}

}  // namespace

// ---- The dump worked out once --------------------------------------------------------------

HexDump::HexDump(const HexDumpLayout& layout) : layout_(layout), length_(-1) {
  if (layout.hexlen <= 0 || layout.linelen <= 0 || !HasValidLengths(layout)) return;
  if (layout.input.length == 0) {
    length_ = 0;  // no line at all
    return;
  }
  // One line's digits and bytes, below 2^62 and 2^63: exact in 64 bits.
  const uint64_t lineDigits = Count(layout.hexlen) * Count(layout.linelen);
  const uint64_t lineLength = Count(layout.linestart.length) + lineDigits +
                              (Count(layout.linelen) - 1) * Count(layout.spacer.length) +
                              Count(layout.lineend.length);
  if (lineLength > kMaxLength) return;
  // From here a line and its digits fit 31 bits, and the digits of the input 32.
  const uint32_t digitCount = 2 * Count32(layout.input.length);
  const auto digitsPerLine = static_cast<uint32_t>(lineDigits);
  // Lines are written while the read position lies before the end of the digits.
  const uint32_t lineCount =
      digitCount <= digitsPerLine ? 1 : (digitCount - 1) / digitsPerLine + 1;  // short: no division
  const uint64_t length = uint64_t{lineCount} * lineLength;
  if (length > kMaxLength) return;
  length_ = static_cast<int64_t>(length);
  digitCount_ = digitCount;
  lineDigits_ = digitsPerLine;
  lineLength_ = static_cast<uint32_t>(lineLength);
  lineCount_ = lineCount;
}

int64_t HexDump::TextLength() const {
  if (length_ <= 0) return length_;
  const HexDumpLayout& l = layout_;
  // In the first line: in linestart, in the first spacer (a line of one group has none), or
  // in lineend.
  const uint32_t spacer =
      l.linelen > 1 ? At(LineOffsetOf(l, 0) + Count32(l.hexlen), FirstNul(l.spacer)) : kNoNul;
  const uint32_t lineend = At(lineLength_ - Count32(l.lineend.length), FirstNul(l.lineend));
  uint32_t first = std::min({FirstNul(l.linestart), spacer, lineend});
  // In the last line's filler: the run starts right after the last digit, and the line reads
  // lineDigits_ characters of the stream. The default filler has no NUL.
  const uint32_t fillerNul = FirstNul(l.filler);
  if (fillerNul != kNoNul) {
    const uint32_t stream = digitCount_ - (lineCount_ - 1) * lineDigits_ + fillerNul;
    if (stream < lineDigits_) {
      first = std::min(first, (lineCount_ - 1) * lineLength_ + LineOffsetOf(l, stream));
    }
  }
  return std::min(length_, static_cast<int64_t>(first));
}

namespace {

// ---- The plan of one call ------------------------------------------------------------------

// A padded text is written by one 16-byte store, made in a register from loads that stay inside
// the text: the writers read it back with 16-byte loads, which a store of a different size
// would keep waiting until it reached the cache.

template <class T>
T LoadBytes(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The `n` bytes from `p` (n <= 16) and zeros after them.
__m128i ShortText(const char* p, uint32_t n) {
  if (n >= 8) {
    const auto low = LoadBytes<uint64_t>(p);
    const auto last = LoadBytes<uint64_t>(p + n - 8);  // bytes n - 8 to n - 1
    const uint64_t high = n == 8 ? 0 : last >> (8 * (16 - n));
    return _mm_set_epi64x(static_cast<int64_t>(high), static_cast<int64_t>(low));
  }
  uint32_t word = 0;
  if (n >= 4) {
    const auto first = LoadBytes<uint32_t>(p);
    const auto last = LoadBytes<uint32_t>(p + n - 4);  // overlaps `first` with the same bytes
    const uint64_t bytes = first | uint64_t{last} << (8 * (n - 4));
    return _mm_set_epi64x(0, static_cast<int64_t>(bytes));
  }
  if (n != 0) {
    const auto byte = [p](uint32_t i) { return uint32_t{static_cast<uint8_t>(p[i])} << (8 * i); };
    word = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return _mm_cvtsi32_si128(static_cast<int>(word));
}

// `v` with byte i moved to byte i + k (k < 16), zeros shifted in.
__m128i ShiftUpBytes(__m128i v, uint32_t k) {
  if (k >= 8)
    return _mm_sll_epi64(_mm_slli_si128(v, 8), _mm_cvtsi32_si128(static_cast<int>(8 * (k - 8))));
  const __m128i up = _mm_sll_epi64(v, _mm_cvtsi32_si128(static_cast<int>(8 * k)));
  const __m128i carried =  // psrlq by 64 gives 0
      _mm_srl_epi64(_mm_slli_si128(v, 8), _mm_cvtsi32_si128(static_cast<int>(64 - 8 * k)));
  return _mm_or_si128(up, carried);
}

// Sets `line` in place to `text` and returns its padded bytes (zero for a text longer than
// kShortTextLimit). In place, not copied in: a copy's loads would straddle the padded store and
// wait for it to reach the cache.
__m128i SetLineText(LineText& line, ByteText text) {
  const auto length = static_cast<uint32_t>(text.length);
  line.bytes = text.bytes;
  line.length = length;
  const __m128i padded =
      length <= kShortTextLimit ? ShortText(text.bytes, length) : _mm_setzero_si128();
  hex::Store(line.padded, padded);
  return padded;
}

// ---- Exact lines ---------------------------------------------------------------------------
// Each writer takes at most `count` bytes and no more than the room left before plan.end.

uint32_t Room(const DumpPlan& plan, const char* out, uint32_t count) {
  return std::min(count, static_cast<uint32_t>(plan.end - out));
}

inline char* PutText(const DumpPlan& plan, const LineText& text, char* out) {
  const uint32_t room = static_cast<uint32_t>(plan.end - out);
  if (text.length <= kShortTextLimit && room >= kShortTextLimit) {
    std::memcpy(out, text.padded, kShortTextLimit);
    return out + text.length;
  }
  const uint32_t length = std::min(text.length, room);
  if (length != 0) std::memcpy(out, text.bytes, length);
  return out + length;
}

// Writes `count` more bytes that continue the last `period` bytes before `out`, which repeat
// with that period, copying from ever longer stretches of what is already written.
char* ExtendPeriodic(char* out, uint32_t period, uint32_t count) {
  while (count != 0) {
    const uint32_t chunk = std::min(period, count);
    std::memcpy(out, out - period, chunk);
    out += chunk;
    count -= chunk;
    if (period <= kPeriodicCopyLimit / 2) period *= 2;  // twice the period is written now
  }
  return out;
}

// Writes `count` characters of the filler run from its character number `phase` on.
char* WriteFiller(const DumpPlan& plan, uint32_t phase, uint32_t count, char* out) {
  count = Room(plan, out, count);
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
  count = Room(plan, out, count);
  if (position < plan.digitCount) {
    const uint32_t digits = std::min(count, plan.digitCount - position);
    out = hex::WriteDigits(plan.input, position, digits, out);
    position += digits;
    count -= digits;
  }
  return WriteFiller(plan, position - plan.digitCount, count, out);
}

// Writes the groups of the line whose stream starts at `position`, spacers between them.
char* WriteSpacedGroups(const DumpPlan& plan, uint32_t position, char* out) {
  uint32_t group = 0;
  for (; group < plan.linelen && position < plan.digitCount; ++group) {
    if (group != 0) out = PutText(plan, plan.spacer, out);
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
    out = PutText(plan, plan.spacer, out);
    out = WriteFiller(plan, position - plan.digitCount, plan.hexlen, out);
  }
  const uint32_t groupLength = plan.spacer.length + plan.hexlen;
  const uint64_t rest = uint64_t{fillerGroups - written} * groupLength;  // within the line
  return ExtendPeriodic(out, static_cast<uint32_t>(out - repeatStart),
                        Room(plan, out, static_cast<uint32_t>(rest)));
}

// Writes the line whose stream starts at `position`, up to plan.end at most.
char* WriteExactLine(const DumpPlan& plan, uint32_t position, char* out) {
  out = PutText(plan, plan.linestart, out);
  if (plan.spacer.length == 0) {
    out = WriteStream(plan, position, plan.lineDigits, out);  // groups meet without a seam
  } else {
    out = WriteSpacedGroups(plan, position, out);
  }
  return PutText(plan, plan.lineend, out);
}

}  // namespace

void HexDump::WriteDump(int64_t count, char* out, bool allowSsse3, int64_t slack) const {
  if (count <= 0 || count > length_) return;
  const HexDumpLayout& layout = layout_;
  DumpPlan plan;  // every member set below
  plan.input = reinterpret_cast<const uint8_t*>(layout.input.bytes);
  plan.digitCount = digitCount_;
  plan.hexlen = Count32(layout.hexlen);
  plan.linelen = Count32(layout.linelen);
  plan.lineDigits = lineDigits_;
  plan.lineLength = lineLength_;
  plan.length = static_cast<uint32_t>(count);
  plan.room = static_cast<uint32_t>(count + slack);
  plan.lineCount = count == length_ ? lineCount_  // the usual whole dump: no division
                                    : plan.length / plan.lineLength +
                                          (plan.length % plan.lineLength != 0 ? 1 : 0);
  const __m128i linestart = SetLineText(plan.linestart, layout.linestart);
  const __m128i lineend = SetLineText(plan.lineend, layout.lineend);
  SetLineText(plan.spacer, layout.spacer);
  plan.seam.bytes = nullptr;
  plan.seam.length = plan.lineend.length + plan.linestart.length;
  __m128i seam = _mm_setzero_si128();
  if (plan.seam.length <= kShortTextLimit) {
    seam = plan.lineend.length == kShortTextLimit
               ? lineend
               : _mm_or_si128(lineend, ShiftUpBytes(linestart, plan.lineend.length));
  }
  hex::Store(plan.seam.padded, seam);
  const bool defaultFiller = layout.filler.length == 0;
  plan.filler = defaultFiller ? kDefaultFiller : layout.filler.bytes;
  plan.fillerLength = defaultFiller ? 1u : Count32(layout.filler.length);
  plan.end = out + count;

  const uint32_t fastLines = hex::WriteFastLines(plan, out, allowSsse3);
  for (uint32_t line = fastLines; line < plan.lineCount; ++line) {
    out = WriteExactLine(plan, line * plan.lineDigits, out);
  }
}

int64_t HexDumpLength(const HexDumpLayout& layout) { return HexDump(layout).Length(); }

int64_t HexDumpTextLength(const HexDumpLayout& layout) { return HexDump(layout).TextLength(); }

void WriteHexDump(const HexDumpLayout& layout, int64_t count, char* out) {
  HexDump(layout).Write(count, out);
}

void WriteHexDumpBaseline(const HexDumpLayout& layout, int64_t count, char* out) {
  HexDump(layout).WriteBaseline(count, out);
}

}  // namespace korrin
