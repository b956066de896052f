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
constexpr uint64_t kNoNul = UINT64_MAX;  // a text, line or dump without a NUL byte
// Repeating runs are copied from stretches of up to about this many bytes, which stay in cache.
constexpr uint32_t kPeriodicCopyLimit = 65536;

// ---- Sizes ---------------------------------------------------------------------------------
// Each a count of bytes or stream characters; every product stays below 2^63.

constexpr uint64_t Count(int32_t nonNegative) { return static_cast<uint64_t>(nonNegative); }

// Every text length is 0 or more.
bool HasValidLengths(const HexDumpLayout& l) {
  return l.input.length >= 0 && l.linestart.length >= 0 && l.lineend.length >= 0 &&
         l.spacer.length >= 0 && l.filler.length >= 0;
}

// Digits of the input: two per byte.
uint64_t DigitCount(const HexDumpLayout& l) { return 2 * Count(l.input.length); }

// Stream characters that one line reads: below 2^62.
uint64_t LineDigits(const HexDumpLayout& l) { return Count(l.hexlen) * Count(l.linelen); }

// Where a line's spacers begin and end: the bytes that all its linelen - 1 spacers take.
uint64_t SpacerBytes(const HexDumpLayout& l) {
  return (Count(l.linelen) - 1) * Count(l.spacer.length);
}

// Bytes of one line: linestart, the groups and their spacers, lineend.
uint64_t LineLength(const HexDumpLayout& l) {
  return Count(l.linestart.length) + LineDigits(l) + SpacerBytes(l) + Count(l.lineend.length);
}

// Lines written: while the read position lies before the end of the digits (at most 2^32).
uint64_t LineCount(const HexDumpLayout& l) {
  return (DigitCount(l) + LineDigits(l) - 1) / LineDigits(l);
}

// Where a line's stream character `s` lands in the line: after linestart and a spacer per group.
uint64_t LineOffsetOf(const HexDumpLayout& l, uint64_t s) {
  return Count(l.linestart.length) + s + s / Count(l.hexlen) * Count(l.spacer.length);
}

// ---- The first NUL -------------------------------------------------------------------------
// The digits never hold one, so it lies in a text or in the filler run. Every line holds the
// same texts at the same places, so a text's NUL falls in the first line; only the last line
// holds filler.

// The index of the first NUL byte of `text`, or kNoNul.
uint64_t FirstNul(ByteText text) {
  if (text.length <= 0) return kNoNul;
  const void* nul = std::memchr(text.bytes, 0, static_cast<size_t>(text.length));
  return nul == nullptr ? kNoNul
                        : Count(static_cast<int32_t>(static_cast<const char*>(nul) - text.bytes));
}

// `base` + `offset`, or kNoNul when the offset is kNoNul.
uint64_t At(uint64_t base, uint64_t offset) { return offset == kNoNul ? kNoNul : base + offset; }

// The first NUL of a line's texts, as an offset in the line: in linestart, in the first spacer
// (a line of one group has none), or in lineend.
uint64_t TextNulInLine(const HexDumpLayout& l) {
  const uint64_t spacer =
      l.linelen > 1 ? At(LineOffsetOf(l, 0) + Count(l.hexlen), FirstNul(l.spacer)) : kNoNul;
  const uint64_t lineend = At(LineLength(l) - Count(l.lineend.length), FirstNul(l.lineend));
  return std::min({FirstNul(l.linestart), spacer, lineend});
}

// The first NUL of the filler in the last line, as an offset in that line: the run starts
// right after the last digit, and the line reads LineDigits characters of the stream.
uint64_t FillerNulInLastLine(const HexDumpLayout& l) {
  const uint64_t fillerNul = FirstNul(l.filler);  // the default filler has none
  if (fillerNul == kNoNul) return kNoNul;
  const uint64_t stream = DigitCount(l) - (LineCount(l) - 1) * LineDigits(l) + fillerNul;
  return stream < LineDigits(l) ? LineOffsetOf(l, stream) : kNoNul;
}

// The offset of the dump's first NUL, or kNoNul. Precondition: the layout is accepted and the
// input is not empty.
uint64_t FirstNulOfDump(const HexDumpLayout& l) {
  const uint64_t lastLine = (LineCount(l) - 1) * LineLength(l);
  return std::min(TextNulInLine(l), At(lastLine, FillerNulInLastLine(l)));
}

// ---- The plan of one call ------------------------------------------------------------------

LineText MakeLineText(ByteText text) {
  LineText line{text.bytes, static_cast<uint32_t>(text.length), {}};
  if (line.length != 0 && line.length <= kShortTextLimit)
    std::memcpy(line.padded, text.bytes, line.length);
  return line;
}

// Precondition: 0 < count <= HexDumpLength(layout).
DumpPlan MakePlan(const HexDumpLayout& layout, const char* out, uint32_t count) {
  DumpPlan plan{};
  plan.input = reinterpret_cast<const uint8_t*>(layout.input.bytes);
  plan.digitCount = static_cast<uint32_t>(DigitCount(layout));
  plan.hexlen = static_cast<uint32_t>(layout.hexlen);
  plan.linelen = static_cast<uint32_t>(layout.linelen);
  plan.lineDigits = plan.hexlen * plan.linelen;
  plan.lineLength = static_cast<uint32_t>(LineLength(layout));
  plan.length = count;
  plan.lineCount = count / plan.lineLength + (count % plan.lineLength != 0 ? 1 : 0);
  plan.linestart = MakeLineText(layout.linestart);
  plan.lineend = MakeLineText(layout.lineend);
  plan.spacer = MakeLineText(layout.spacer);
  plan.seam = LineText{nullptr, plan.lineend.length + plan.linestart.length, {}};
  if (plan.seam.length <= kShortTextLimit) {
    std::memcpy(plan.seam.padded, plan.lineend.padded, plan.lineend.length);
    std::memcpy(plan.seam.padded + plan.lineend.length, plan.linestart.padded,
                plan.linestart.length);
  }
  const bool defaultFiller = layout.filler.length == 0;
  plan.filler = defaultFiller ? kDefaultFiller : layout.filler.bytes;
  plan.fillerLength = defaultFiller ? 1u : static_cast<uint32_t>(layout.filler.length);
  plan.end = out + count;
  return plan;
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

void WriteDump(const HexDumpLayout& layout, int64_t count, char* out, bool allowSsse3) {
  if (count <= 0 || count > HexDumpLength(layout)) return;
  const DumpPlan plan = MakePlan(layout, out, static_cast<uint32_t>(count));
  const uint32_t fastLines = hex::FastLineCount(plan, allowSsse3);
  if (fastLines != 0) out = hex::WriteFastLines(plan, fastLines, out, allowSsse3);
  for (uint32_t line = fastLines; line < plan.lineCount; ++line) {
    out = WriteExactLine(plan, line * plan.lineDigits, out);
  }
}

}  // namespace

int64_t HexDumpLength(const HexDumpLayout& layout) {
  if (layout.hexlen <= 0 || layout.linelen <= 0 || !HasValidLengths(layout)) return -1;
  if (layout.input.length == 0) return 0;
  const uint64_t lineLength = LineLength(layout);
  if (lineLength > kMaxLength) return -1;
  const uint64_t length = LineCount(layout) * lineLength;  // below 2^32 * 2^31
  if (length > kMaxLength) return -1;
  return static_cast<int64_t>(length);
}

int64_t HexDumpTextLength(const HexDumpLayout& layout) {
  const int64_t length = HexDumpLength(layout);
  if (length <= 0) return length;
  return static_cast<int64_t>(std::min(static_cast<uint64_t>(length), FirstNulOfDump(layout)));
}

void WriteHexDump(const HexDumpLayout& layout, int64_t count, char* out) {
  WriteDump(layout, count, out, true);
}

void WriteHexDumpBaseline(const HexDumpLayout& layout, int64_t count, char* out) {
  WriteDump(layout, count, out, false);
}

}  // namespace korrin
