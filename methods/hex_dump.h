// The hexadecimal dump behind Hexstring, on plain byte ranges: no host objects here.
//
// Every input byte becomes two upper-case hexadecimal digits. The digits, followed at once by
// the filler repeated as one continuous run, are cut into groups of `hexlen` characters;
// `linelen` groups, separated by `spacer`, make a line, which `linestart` opens and `lineend`
// closes. Lines are written while the read position lies before the end of the digits, so
// only the last line holds filler characters.
#pragma once

#include <cstdint>

namespace korrin {

// Bytes borrowed from the caller: any values, NULs included. `bytes` may be null when
// `length` is 0.
struct ByteText {
  const char* bytes;
  int32_t length;
};

struct HexDumpLayout {
  ByteText input;
  int32_t hexlen;   // characters per group
  int32_t linelen;  // groups per line
  ByteText linestart;
  ByteText lineend;
  ByteText spacer;
  ByteText filler;  // an empty filler stands for the one-character text "0"
};

// The longest dump that can be made: the largest length of a host string.
inline constexpr int64_t HexDumpMaxLength = 2147483647;

// The dump's length in bytes, without a terminating NUL: 0 for an empty input (no line at
// all), -1 when `hexlen` or `linelen` is 0 or less, a text length is negative, or the length
// would exceed HexDumpMaxLength. Reads the lengths only, never the bytes.
int64_t HexDumpLength(const HexDumpLayout& layout);

// Writes exactly HexDumpLength(layout) bytes to `out` (no NUL), in one pass, with no storage
// but `out` and about 1 KiB of stack; writes nothing when that length is 0 or -1.
void WriteHexDump(const HexDumpLayout& layout, char* out);

// WriteHexDump without the SSSE3 code, whatever the processor offers: the same bytes, through
// the SSE2-only path that processors without SSSE3 take.
void WriteHexDumpBaseline(const HexDumpLayout& layout, char* out);

}  // namespace korrin
