// What the hex dump benchmark and the timing program both measure: the inputs, the layouts, the
// plain per-byte formatter and the memcpy yardstick's buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "methods/hex_dump.h"

namespace bench {

using korrin::ByteText;
using korrin::HexDumpLayout;

inline constexpr size_t kWarmInput = 64 * 1024;
inline constexpr size_t kColdInput = 64 * 1024 * 1024;

inline ByteText Text(const char* text) { return {text, static_cast<int32_t>(std::strlen(text))}; }

// The same pseudo-random bytes at every run.
inline std::vector<char> RandomBytes(size_t size) {
  std::vector<char> bytes(size);
  std::mt19937 random(12345);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// (2, 16, "", CR LF, " ", ""): whole bytes per group, 16 to a line.
inline HexDumpLayout CommonLayout(const std::vector<char>& input) {
  return {{input.data(), static_cast<int32_t>(input.size())},
          2,
          16,
          Text(""),
          Text("\r\n"),
          Text(" "),
          Text("")};
}

// (3, 7, "> ", "<" LF, "-", "ab"): groups that split bytes, and texts of several bytes.
inline HexDumpLayout OddLayout(const std::vector<char>& input) {
  return {{input.data(), static_cast<int32_t>(input.size())},
          3,
          7,
          Text("> "),
          Text("<\n"),
          Text("-"),
          Text("ab")};
}

// The common layout with a lineend of one NUL byte: the result is the first line alone.
inline HexDumpLayout NulLineendLayout(const std::vector<char>& input) {
  HexDumpLayout layout = CommonLayout(input);
  layout.lineend = {"", 1};  // the NUL that ends the literal
  return layout;
}

// The layout table: the common layout first, then layouts whose fast lines once took other,
// slower writers. Each row's input is warm, kLayoutInput bytes, called again and again.
inline constexpr size_t kLayoutInput = 16 * 1024;

struct NamedLayout {
  const char* name;
  int32_t hexlen;
  int32_t linelen;
  const char* linestart;
  const char* lineend;
  const char* spacer;
  const char* filler;
};

inline constexpr NamedLayout kLayoutTable[] = {
    {"(2,16,\"\",CRLF,\" \",\"\")", 2, 16, "", "\r\n", " ", ""},
    {"(1,16,\"\",CRLF,\" \",\"\")", 1, 16, "", "\r\n", " ", ""},
    {"(2,8,\"\",LF,\" \",\"  \")", 2, 8, "", "\n", " ", "  "},
    {"(4,4,\"\",CRLF,\" \",\"\")", 4, 4, "", "\r\n", " ", ""},
    {"(4,8,\"| \",\" |\"LF,\" \",\".\")", 4, 8, "| ", " |\n", " ", "."},
    {"(8,2,\"\",LF,\"  \",\"\")", 8, 2, "", "\n", "  ", ""},
    {"(3,7,\"> \",\"<\"LF,\"-\",\"ab\")", 3, 7, "> ", "<\n", "-", "ab"},
    {"(2,16,\"\",LF,\"\",\"\")", 2, 16, "", "\n", "", ""},
    {"(2,16,\"\",CRLF,\", \",\"\")", 2, 16, "", "\r\n", ", ", ""},
    {"(16,4,\"\",LF,\" \",\"\")", 16, 4, "", "\n", " ", ""},
    {"(2,24,\"0000: \",LF,\" \",\"\")", 2, 24, "0000: ", "\n", " ", ""},
    {"(2,16,\"\",long,\" \",\"\")", 2, 16, "", "  <- a lineend of 24\n", " ", ""},
};

inline HexDumpLayout TableLayout(const NamedLayout& row, const std::vector<char>& input) {
  return {{input.data(), static_cast<int32_t>(input.size())},
          row.hexlen,
          row.linelen,
          Text(row.linestart),
          Text(row.lineend),
          Text(row.spacer),
          Text(row.filler)};
}

// The size table: inputs of the common layout from 16 bytes to 64 KiB.
inline constexpr size_t kSizeTable[] = {16, 64, 256, 1024, 4096, 16384, 65536};

inline size_t OutputSize(const HexDumpLayout& layout) {
  return static_cast<size_t>(korrin::HexDumpLength(layout));
}

// The common layout the plain way, one byte at a time; the input fills whole lines.
inline char* NaiveDump(const unsigned char* in, size_t size, int linelen, char spacer,
                       const char* lineend, char* out) {
  static const char digits[] = "0123456789ABCDEF";
  const size_t lineendLength = std::strlen(lineend);
  for (size_t i = 0; i < size; ++i) {
    *out++ = digits[in[i] >> 4];
    *out++ = digits[in[i] & 15];
    if ((i + 1) % static_cast<size_t>(linelen) == 0) {
      std::memcpy(out, lineend, lineendLength);
      out += lineendLength;
    } else {
      *out++ = spacer;
    }
  }
  return out;
}

// Two buffers of `size` bytes whose addresses differ by half a page modulo the page size:
// the placement a memcpy runs best with (a copy to just past the source's page offset can run
// many times slower on some processors).
struct CopyBuffers {
  std::vector<char> storage;
  char* source;
  char* target;
};

inline CopyBuffers MakeCopyBuffers(size_t size) {
  CopyBuffers buffers;
  buffers.storage.assign(2 * size + 3 * 4096, 'x');
  const auto base = reinterpret_cast<uintptr_t>(buffers.storage.data());
  const uintptr_t source = (base + 4095) & ~uintptr_t{4095};
  const uintptr_t target = ((source + size + 4095) & ~uintptr_t{4095}) + 2048;
  buffers.source = reinterpret_cast<char*>(source);
  buffers.target = reinterpret_cast<char*>(target);
  return buffers;
}

}  // namespace bench
