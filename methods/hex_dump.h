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

// Not `inline`: kHexDigits is indexed at run time, so it has storage, and the storage of an
// inline variable is a unique symbol in the Linux builds; a library that holds one is never
// unloaded, so a fresh load would find its bindings filled. A plain constexpr gives each file
// that indexes it a copy of its own. (The `inline constexpr` constants elsewhere are only ever
// read as values, which gives them no storage.)
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The longest dump that can be made: the largest length of a host string.
constexpr int64_t kHexDumpMaxLength = 2147483647;

// Room after the dump's bytes that HexDump::WriteWithSlack may overwrite with anything.
constexpr int64_t kHexDumpSlack = 32;

// A dump worked out once from its layout: its length, its text's length and its bytes, so that
// a call computes nothing twice. Refers to the layout, which must outlive it.
class HexDump {
 public:
  // Reads the lengths only, never the bytes.
  explicit HexDump(const HexDumpLayout& layout);

  // As HexDumpLength and HexDumpTextLength.
  int64_t Length() const { return length_; }
  int64_t TextLength() const;

  // As WriteHexDump: the dump's first `count` bytes (0 <= count <= Length()), nothing past them.
  void Write(int64_t count, char* out) const { WriteDump(count, out, true, 0); }
  // The same into a buffer with kHexDumpSlack more bytes after the `count`, which this may
  // overwrite: more of a short dump goes to the fast lines.
  void WriteWithSlack(int64_t count, char* out) const {
    WriteDump(count, out, true, kHexDumpSlack);
  }
  // As WriteHexDumpBaseline.
  void WriteBaseline(int64_t count, char* out) const { WriteDump(count, out, false, 0); }

 private:
  void WriteDump(int64_t count, char* out, bool allowSsse3, int64_t slack) const;

  const HexDumpLayout& layout_;
  int64_t length_;  // -1 when the layout is refused
  // Set when the layout is accepted and the input not empty; each then fits 32 bits.
  uint32_t digitCount_ = 0;
  uint32_t lineDigits_ = 0;
  uint32_t lineLength_ = 0;
  uint32_t lineCount_ = 0;
};

// The dump's length in bytes, without a terminating NUL: 0 for an empty input (no line at
// all), -1 when `hexlen` or `linelen` is 0 or less, a text length is negative, or the length
// would exceed kHexDumpMaxLength. Reads the lengths only, never the bytes.
int64_t HexDumpLength(const HexDumpLayout& layout);

// The length of the dump's text: the bytes before its first NUL, which only the texts and the
// filler can hold (the digits never do). HexDumpLength when there is no NUL, -1 when that is
// -1. Found from the layout alone: reads the texts and the filler, never the input.
int64_t HexDumpTextLength(const HexDumpLayout& layout);

// Writes the dump's first `count` bytes to `out` (no NUL), in one pass, with no storage but
// `out` and about 6 KiB of stack, and formats nothing past them. `count` lies between 0 and
// HexDumpLength(layout); nothing is written when it is 0 or the layout is refused.
void WriteHexDump(const HexDumpLayout& layout, int64_t count, char* out);

// WriteHexDump without the SSSE3 code, whatever the processor offers: the same bytes, through
// the SSE2-only path that processors without SSSE3 take.
void WriteHexDumpBaseline(const HexDumpLayout& layout, int64_t count, char* out);

}  // namespace korrin
