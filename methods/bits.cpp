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
constexpr int32_t Int32FromBits(uint32_t bits) { return static_cast<int32_t>(bits); }

// The five lowest bits of |count|; 0 for -2147483648.
constexpr unsigned ShiftDistance(int32_t count) {
  const uint32_t magnitude = count < 0 ? 0u - Bits(count) : Bits(count);
  return magnitude & 31u;
}

constexpr bool NamesBit(int32_t bitNumber) { return Bits(bitNumber) < 32u; }

// The word with bit `bitNumber` alone set; 0 when the number names no bit.
constexpr uint32_t BitOf(int32_t bitNumber) {
  return NamesBit(bitNumber) ? 1u << Bits(bitNumber) : 0u;
}

// 1 / width for the widths 2 to 32, each a little above it: 1 / width rounded, times
// 1 + 2^-45 rounded, is 1 / width times 1 + d with d between 2^-46 and 2^-44. A count times it,
// rounded, then truncated, is the count's quotient by the width, truncated, for every count:
// the product is at least |count| / width (d is far above the 2^-52 that a rounding can take
// off, in any rounding mode) and less than |count| / width + 2^31 / 2 * 2^-43 = 2^-13 above it,
// well short of the next integer, which is at least 1 / width >= 1 / 32 away. (Checked for every
// count and width: tests/test_bits.cpp at the edges, the fuzz target anywhere.)
constexpr std::array<double, 33> kReciprocals = [] {
  std::array<double, 33> table{};
  for (unsigned width = 2; width <= 32; ++width) table[width] = (1.0 / width) * (1.0 + 0x1p-45);
  return table;
}();

// The remainder of count / width, truncated (the sign of the count's, as %), without a
// division, for a width of 2 to 32.
constexpr int32_t RemainderOfWidth(int32_t count, int32_t width) {
  const auto quotient =
      static_cast<int32_t>(static_cast<double>(count) * kReciprocals[Bits(width)]);
  return count - quotient * width;
}

constexpr bool RemaindersHold() {
  for (int32_t width = 2; width <= 32; ++width) {
    for (const int32_t count : {0, 1, -1, width - 1, width, -width, INT32_MAX, INT32_MIN,
                                INT32_MAX / width * width, INT32_MIN / width * width}) {
      if (RemainderOfWidth(count, width) != count % width) return false;
    }
  }
  return true;
}
static_assert(RemaindersHold());

}  // namespace

int32_t ArithmeticShift(int32_t value, int32_t count) {
  const unsigned distance = ShiftDistance(count);
  if (count >= 0) return Int32FromBits(Bits(value) << distance);
  return value >> distance;  // copies bit 31 in
}
constexpr char kArithmeticShiftDeclaration[] =
    "ArithmeticShift(value as Integer, count as Integer) as Integer";

int32_t LogicalShift(int32_t value, int32_t count) {
  const unsigned distance = ShiftDistance(count);
  if (count >= 0) return Int32FromBits(Bits(value) << distance);
  return Int32FromBits(Bits(value) >> distance);
}
constexpr char kLogicalShiftDeclaration[] =
    "LogicalShift(value as Integer, count as Integer) as Integer";

int32_t BitwiseRotate(int32_t value, int32_t count, int32_t offset, int32_t width) {
  // The field cut to bits 0 to 31: its part below bit 0 and its part above bit 31 dropped. A
  // field of at most one bit is left as it is. Past that the offset is at most 30 and the
  // width at least 2, and width + offset cannot wrap for a negative offset.
  if (offset >= 31 || width <= 1) return value;
  const int32_t first = offset < 0 ? 0 : offset;
  const int32_t span = offset < 0 ? width + offset : width;  // the field's bits from `first` on
  if (span <= 1) return value;
  const int32_t bitsWide = std::min(span, 32 - first);  // 2 to 32

  // The turn toward the top, 0 to bitsWide: a negative count turns down by its remainder.
  const int32_t remainder = RemainderOfWidth(count, bitsWide);  // -(bitsWide - 1) to bitsWide - 1
  const uint32_t up = Bits(remainder) + (remainder < 0 ? Bits(bitsWide) : 0u);

  // The field's bits up by `up`, and those that pass its top down by bitsWide - up. A turn by
  // 0 or by bitsWide is no turn, and the shifts, taken modulo 32, give just that: one shift is
  // by 0, keeping the field, the other by bitsWide, which takes the field out of itself or, at
  // 32, is a shift by 0 again.
  const uint32_t field = kLowBitMasks[Bits(bitsWide)] << Bits(first);
  const uint32_t bits = Bits(value);
  const uint32_t inField = bits & field;
  const uint32_t turned = (inField << (up & 31u)) | (inField >> ((Bits(bitsWide) - up) & 31u));
  return Int32FromBits(bits ^ ((bits ^ turned) & field));
}
constexpr char kBitwiseRotateDeclaration[] =
    "BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
    "Integer";

int32_t BitwiseNot(int32_t value) { return Int32FromBits(~Bits(value)); }
constexpr char kBitwiseNotDeclaration[] = "BitwiseNot(value as Integer) as Integer";

int32_t BitVal(int32_t bitNumber) { return Int32FromBits(BitOf(bitNumber)); }
constexpr char kBitValDeclaration[] = "BitVal(bitNumber as Integer) as Integer";

int32_t BitIncl(int32_t value, int32_t bitNumber) {
  return Int32FromBits(Bits(value) | BitOf(bitNumber));
}
constexpr char kBitInclDeclaration[] = "BitIncl(value as Integer, bitNumber as Integer) as Integer";

int32_t BitExcl(int32_t value, int32_t bitNumber) {
  return Int32FromBits(Bits(value) & ~BitOf(bitNumber));
}
constexpr char kBitExclDeclaration[] = "BitExcl(value as Integer, bitNumber as Integer) as Integer";

// 1 or 0 in the whole word; the host reads its low byte as the Boolean.
int32_t BitIsSet(int32_t value, int32_t bitNumber) {
  return (Bits(value) & BitOf(bitNumber)) != 0 ? 1 : 0;
}
constexpr char kBitIsSetDeclaration[] =
    "BitIsSet(value as Integer, bitNumber as Integer) as Boolean";

int32_t BitwiseDiff(int32_t val1, int32_t val2) { return Int32FromBits(Bits(val1) & ~Bits(val2)); }
constexpr char kBitwiseDiffDeclaration[] =
    "BitwiseDiff(val1 as Integer, val2 as Integer) as Integer";

int32_t BitwiseNOr(int32_t val1, int32_t val2) { return Int32FromBits(~(Bits(val1) & Bits(val2))); }
constexpr char kBitwiseNOrDeclaration[] = "BitwiseNOr(val1 as Integer, val2 as Integer) as Integer";

int32_t BitwiseNAnd(int32_t val1, int32_t val2) {
  return Int32FromBits(~(Bits(val1) | Bits(val2)));
}
constexpr char kBitwiseNAndDeclaration[] =
    "BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer";

}  // namespace korrin
