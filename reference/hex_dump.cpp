#include "reference/hex_dump.h"

#include <stdexcept>

namespace korrin::reference {

namespace {

// a * b + c, or UINT64_MAX when that does not fit.
uint64_t SaturatingMulAdd(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t product = 0;
  uint64_t sum = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
    return UINT64_MAX;
  return sum;
}

}  // namespace

uint64_t ReferenceHexDumpLength(const ReferenceHexDumpArgs& args) {
  const uint64_t groupsPerLine = static_cast<uint64_t>(args.linelen);
  const uint64_t perLine = groupsPerLine * static_cast<uint64_t>(args.hexlen);
  const uint64_t digits = 2 * uint64_t{args.input.size()};
  const uint64_t lines = digits / perLine + (digits % perLine != 0 ? 1 : 0);
  uint64_t line = SaturatingMulAdd(groupsPerLine - 1, args.spacer.size(), perLine);
  line = SaturatingMulAdd(1, line, args.linestart.size() + args.lineend.size());
  return SaturatingMulAdd(lines, line, 0);
}

std::optional<std::string> ReferenceHexDump(const ReferenceHexDumpArgs& args) {
  // 1. Refuse empty groups and empty lines.
  if (args.hexlen <= 0 || args.linelen <= 0) return std::nullopt;
  if (ReferenceHexDumpLength(args) > 2147483647u) return std::nullopt;

  // 2. The filler, "0" for an empty one.
  const std::string_view filler = args.filler.empty() ? std::string_view("0") : args.filler;

  // 3. The digit stream: two digits per byte, then linelen * hexlen copies of the filler.
  const uint64_t copies =
      uint64_t{static_cast<uint32_t>(args.linelen)} * uint64_t{static_cast<uint32_t>(args.hexlen)};
  const uint64_t streamLength = 2 * uint64_t{args.input.size()} + copies * filler.size();
  if (streamLength > kReferenceStreamLimit)
    throw std::length_error("layout too big for the reference hex dump");
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string stream;
  for (const char c : args.input) {
    const auto byte = static_cast<unsigned char>(c);
    stream += digits[byte >> 4];
    stream += digits[byte & 15];
  }
  for (uint64_t i = 0; i < copies; ++i) stream += filler;

  // 4. The lines, while the read position lies before the end of the digits.
  const size_t hexlen = static_cast<size_t>(args.hexlen);
  const size_t digitCount = 2 * args.input.size();
  std::string output;
  size_t position = 0;
  while (position < digitCount) {
    output += args.linestart;
    for (int32_t group = 0; group < args.linelen; ++group) {
      output += stream.substr(position, hexlen);
      position += hexlen;
      if (group + 1 < args.linelen) output += args.spacer;
    }
    output += args.lineend;
  }
  return output;
}

}  // namespace korrin::reference
