// The bit operations, modelled from their contract one bit at a time: the word as 32 bits,
// a shift as bits moving one place per step, a bit number naming a bit only from 0 to 31.
#include <array>
#include <cstdint>

#include "reference/bit_rotation.h"
#include "reference/model_families.h"

namespace korrin::reference::models {

namespace {

using Bits = std::array<bool, 32>;  // bit 0 first

Bits Split(int32_t value) {
  Bits bits{};
  const auto pattern = static_cast<uint32_t>(value);
  for (int i = 0; i < 32; ++i) bits[static_cast<std::size_t>(i)] = ((pattern >> i) & 1u) != 0;
  return bits;
}

int32_t Join(const Bits& bits) {
  uint32_t pattern = 0;
  for (int i = 0; i < 32; ++i) {
    if (bits[static_cast<std::size_t>(i)]) pattern |= uint32_t{1} << i;
  }
  return static_cast<int32_t>(pattern);
}

// The distance: the magnitude of the count, modulo 32.
int Distance(int32_t count) {
  const int64_t magnitude = count < 0 ? -int64_t{count} : int64_t{count};
  return static_cast<int>(magnitude % 32);
}

// One place at a time: toward the top (zeros in at bit 0), or toward bit 0 with `fill` in at 31.
int32_t Shift(int32_t value, int32_t count, bool copySign) {
  Bits bits = Split(value);
  const bool sign = bits[31];
  for (int step = 0; step < Distance(count); ++step) {
    if (count >= 0) {
      for (std::size_t i = 31; i > 0; --i) bits[i] = bits[i - 1];
      bits[0] = false;
    } else {
      for (std::size_t i = 0; i < 31; ++i) bits[i] = bits[i + 1];
      bits[31] = copySign && sign;
    }
  }
  return Join(bits);
}

bool NamesABit(int32_t bitNumber) { return bitNumber >= 0 && bitNumber <= 31; }

// Each bit of the result from the bits of both operands at its place.
template <class Op>
int32_t Bitwise(int32_t a, int32_t b, Op op) {
  const Bits x = Split(a), y = Split(b);
  Bits r{};
  for (std::size_t i = 0; i < 32; ++i) r[i] = op(x[i], y[i]);
  return Join(r);
}

std::optional<Expected> Integer(int32_t v) { return Expected{v}; }

std::optional<Expected> ArithmeticShift(std::vector<ModelValue>& a) {
  return Integer(Shift(IntegerAt(a, 0), IntegerAt(a, 1), true));
}
std::optional<Expected> LogicalShift(std::vector<ModelValue>& a) {
  return Integer(Shift(IntegerAt(a, 0), IntegerAt(a, 1), false));
}
std::optional<Expected> BitwiseRotate(std::vector<ModelValue>& a) {
  return Integer(static_cast<int32_t>(RotateBitByBit(
      static_cast<uint32_t>(IntegerAt(a, 0)), IntegerAt(a, 1), IntegerAt(a, 2), IntegerAt(a, 3))));
}
std::optional<Expected> BitwiseNot(std::vector<ModelValue>& a) {
  return Integer(Bitwise(IntegerAt(a, 0), 0, [](bool x, bool) { return !x; }));
}
std::optional<Expected> BitVal(std::vector<ModelValue>& a) {
  const int32_t b = IntegerAt(a, 0);
  Bits bits{};
  if (NamesABit(b)) bits[static_cast<std::size_t>(b)] = true;
  return Integer(Join(bits));
}
std::optional<Expected> SetBit(std::vector<ModelValue>& a, bool to) {
  const int32_t b = IntegerAt(a, 1);
  Bits bits = Split(IntegerAt(a, 0));
  if (NamesABit(b)) bits[static_cast<std::size_t>(b)] = to;
  return Integer(Join(bits));
}
std::optional<Expected> BitIncl(std::vector<ModelValue>& a) { return SetBit(a, true); }
std::optional<Expected> BitExcl(std::vector<ModelValue>& a) { return SetBit(a, false); }
std::optional<Expected> BitIsSet(std::vector<ModelValue>& a) {
  const int32_t b = IntegerAt(a, 1);
  return Expected{NamesABit(b) && Split(IntegerAt(a, 0))[static_cast<std::size_t>(b)]};
}
std::optional<Expected> BitwiseDiff(std::vector<ModelValue>& a) {
  return Integer(Bitwise(IntegerAt(a, 0), IntegerAt(a, 1), [](bool x, bool y) { return x && !y; }));
}
// The complement of AND, whatever the name suggests.
std::optional<Expected> BitwiseNOr(std::vector<ModelValue>& a) {
  return Integer(
      Bitwise(IntegerAt(a, 0), IntegerAt(a, 1), [](bool x, bool y) { return !(x && y); }));
}
// The complement of OR.
std::optional<Expected> BitwiseNAnd(std::vector<ModelValue>& a) {
  return Integer(
      Bitwise(IntegerAt(a, 0), IntegerAt(a, 1), [](bool x, bool y) { return !(x || y); }));
}

constexpr ModelRow kRows[] = {
    {"ArithmeticShift(value as Integer, count as Integer) as Integer", &ArithmeticShift},
    {"LogicalShift(value as Integer, count as Integer) as Integer", &LogicalShift},
    {"BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
     "Integer",
     &BitwiseRotate},
    {"BitwiseNot(value as Integer) as Integer", &BitwiseNot},
    {"BitVal(bitNumber as Integer) as Integer", &BitVal},
    {"BitIncl(value as Integer, bitNumber as Integer) as Integer", &BitIncl},
    {"BitExcl(value as Integer, bitNumber as Integer) as Integer", &BitExcl},
    {"BitIsSet(value as Integer, bitNumber as Integer) as Boolean", &BitIsSet},
    {"BitwiseDiff(val1 as Integer, val2 as Integer) as Integer", &BitwiseDiff},
    {"BitwiseNOr(val1 as Integer, val2 as Integer) as Integer", &BitwiseNOr},
    {"BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer", &BitwiseNAnd},
};

}  // namespace

std::span<const ModelRow> BitModels() { return kRows; }

}  // namespace korrin::reference::models
