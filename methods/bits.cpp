// Bit operations. Every argument value has a defined result: shift distances wrap modulo 32,
// bit numbers outside 0 to 31 name no bit, rotation fields are cut to the word.
#include "methods/bits.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace korrin {

namespace {

// Entry n holds the n lowest bits set, so a field of all 32 bits needs no shift by 32.
constexpr std::array<uint32_t, 33> kLowBitMasks = [] {
  std::array<uint32_t, 33> table{};
  for (unsigned n = 1; n <= 32; ++n) table[n] = (table[n - 1] << 1) | 1u;
  return table;
}();
static_assert(kLowBitMasks[0] == 0 && kLowBitMasks[31] == 0x7FFFFFFFu &&
              kLowBitMasks[32] == 0xFFFFFFFFu);

constexpr uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }
constexpr int32_t Integer(uint32_t bits) { return static_cast<int32_t>(bits); }

// The five lowest bits of |count|; 0 for -2147483648.
constexpr unsigned ShiftDistance(int32_t count) {
  const uint32_t magnitude = count < 0 ? 0u - Bits(count) : Bits(count);
  return magnitude & 31u;
}

constexpr bool NamesBit(int32_t bitNumber) { return Bits(bitNumber) < 32u; }

}  // namespace

int32_t ArithmeticShift(int32_t value, int32_t count) {
  const unsigned distance = ShiftDistance(count);
  if (count >= 0) return Integer(Bits(value) << distance);
  return value >> distance;  // copies bit 31 in
}
constexpr char kArithmeticShiftDeclaration[] =
    "ArithmeticShift(value as Integer, count as Integer) as Integer";

int32_t LogicalShift(int32_t value, int32_t count) {
  const unsigned distance = ShiftDistance(count);
  if (count >= 0) return Integer(Bits(value) << distance);
  return Integer(Bits(value) >> distance);
}
constexpr char kLogicalShiftDeclaration[] =
    "LogicalShift(value as Integer, count as Integer) as Integer";

int32_t BitwiseRotate(int32_t value, int32_t count, int32_t offset, int32_t width) {
  // The field cut to bits 0 to 31: its part below bit 0 and its part above bit 31 dropped. In
  // 64 bits, so that no sum wraps; adds and compares alone, no division.
  const int64_t first = std::max<int64_t>(offset, 0);
  const int64_t end = std::min<int64_t>(int64_t{offset} + width, 32);
  const int64_t fieldWidth = end - first;
  if (fieldWidth <= 1) return value;  // as for a count of 0, which the remainder below covers

  // From here the width is 2 to 32 and the offset 0 to 30: the count reduces in 32 bits.
  const auto bitsWide = static_cast<uint32_t>(fieldWidth);
  const int32_t remainder = count % static_cast<int32_t>(bitsWide);  // -(width - 1) to width - 1
  if (remainder == 0) return value;
  // Rotation toward the top, 1 to width - 1: a negative count turns down by its remainder.
  const uint32_t up = remainder < 0 ? static_cast<uint32_t>(remainder) + bitsWide
                                    : static_cast<uint32_t>(remainder);

  const auto shift = static_cast<unsigned>(first);
  const uint32_t down = bitsWide - up;  // the same turn toward bit 0
  const uint32_t bits = Bits(value);
  const uint32_t field = kLowBitMasks[bitsWide] << shift;
  const uint32_t low = bits & (kLowBitMasks[down] << shift);
  const uint32_t high = (bits & field) >> down;
  const uint32_t rotated = ((low << up) | high) & field;
  return Integer(rotated | (bits & ~field));
}
constexpr char kBitwiseRotateDeclaration[] =
    "BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
    "Integer";

int32_t BitwiseNot(int32_t value) { return Integer(~Bits(value)); }
constexpr char kBitwiseNotDeclaration[] = "BitwiseNot(value as Integer) as Integer";

int32_t BitVal(int32_t bitNumber) {
  return NamesBit(bitNumber) ? Integer(1u << Bits(bitNumber)) : 0;
}
constexpr char kBitValDeclaration[] = "BitVal(bitNumber as Integer) as Integer";

int32_t BitIncl(int32_t value, int32_t bitNumber) {
  return Integer(Bits(value) | Bits(BitVal(bitNumber)));
}
constexpr char kBitInclDeclaration[] = "BitIncl(value as Integer, bitNumber as Integer) as Integer";

int32_t BitExcl(int32_t value, int32_t bitNumber) {
  return Integer(Bits(value) & ~Bits(BitVal(bitNumber)));
}
constexpr char kBitExclDeclaration[] = "BitExcl(value as Integer, bitNumber as Integer) as Integer";

// 1 or 0 in the whole word; the host reads its low byte as the Boolean.
int32_t BitIsSet(int32_t value, int32_t bitNumber) {
  return (Bits(value) & Bits(BitVal(bitNumber))) != 0 ? 1 : 0;
}
constexpr char kBitIsSetDeclaration[] =
    "BitIsSet(value as Integer, bitNumber as Integer) as Boolean";

int32_t BitwiseDiff(int32_t val1, int32_t val2) { return Integer(Bits(val1) & ~Bits(val2)); }
constexpr char kBitwiseDiffDeclaration[] =
    "BitwiseDiff(val1 as Integer, val2 as Integer) as Integer";

int32_t BitwiseNOr(int32_t val1, int32_t val2) { return Integer(~(Bits(val1) & Bits(val2))); }
constexpr char kBitwiseNOrDeclaration[] = "BitwiseNOr(val1 as Integer, val2 as Integer) as Integer";

int32_t BitwiseNAnd(int32_t val1, int32_t val2) { return Integer(~(Bits(val1) | Bits(val2))); }
constexpr char kBitwiseNAndDeclaration[] =
    "BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer";

}  // namespace korrin
