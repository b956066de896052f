// The hexadecimal dump behind Hexstring, on plain byte ranges: no host objects here.
//
// Every input byte becomes two digits of kHexDigits, its high four bits first. The digits, followed
// at once by the filler repeated as one continuous run, are cut into groups of `hexlen` characters;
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

// Constants in the plug-in's headers are not `inline`: an inline variable becomes a unique
// symbol, and a library that holds one is never unloaded, so a fresh load would find its
// bindings filled.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The longest dump that can be made: the largest length of a host string.
constexpr int64_t kHexDumpMaxLength = 2147483647;

// The dump's length in bytes, without a terminating NUL: 0 for an empty input (no line at
// all), -1 when `hexlen` or `linelen` is 0 or less, a text length is negative, or the length
// would exceed kHexDumpMaxLength. Reads the lengths only, never the bytes.
int64_t HexDumpLength(const HexDumpLayout& layout);

// The length of the dump's text: the bytes before its first NUL, which only the texts and the
// filler can hold (the digits never do). HexDumpLength when there is no NUL, -1 when that is
// -1. Found from the layout alone: reads the texts and the filler, never the input.
int64_t HexDumpTextLength(const HexDumpLayout& layout);

// Writes the dump's first `count` bytes to `out` (no NUL), in one pass, with no storage but
// `out` and about 1 KiB of stack, and formats nothing past them. `count` lies between 0 and
// HexDumpLength(layout); nothing is written when it is 0 or the layout is refused.
void WriteHexDump(const HexDumpLayout& layout, int64_t count, char* out);

// WriteHexDump without the SSSE3 code, whatever the processor offers: the same bytes, through
// the SSE2-only path that processors without SSSE3 take.
void WriteHexDumpBaseline(const HexDumpLayout& layout, int64_t count, char* out);

}  // namespace korrin
