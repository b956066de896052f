// The bit operations, called through the host as a BASIC program calls them.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/testing.h"
#include "reference/bit_rotation.h"

namespace {

// The Integer whose 32 bits are `bits` (0x80000000 is INT32_MIN).
constexpr int32_t FromBits(uint32_t bits) { return static_cast<int32_t>(bits); }

struct TwoArgCase {
  const char* method;
  int32_t a, b, expected;
};

class BitsTest : public host::HostTest {};

TEST_F(BitsTest, TwoArgumentMethods) {
  const TwoArgCase cases[] = {
      {"ArithmeticShift", 1, 4, 16},
      {"ArithmeticShift", -16, -2, -4},
      {"LogicalShift", -16, -2, 0x3FFFFFFC},
      {"ArithmeticShift", 1, 31, INT32_MIN},
      {"ArithmeticShift", 1, 32, 1},  // distances wrap modulo 32
      {"ArithmeticShift", 5, 33, 10},
      {"ArithmeticShift", 7, 64, 7},
      {"ArithmeticShift", -1, -32, -1},
      {"LogicalShift", -1, -32, -1},
      {"LogicalShift", -1, -33, 2147483647},
      {"ArithmeticShift", -1, -40, -1},
      {"LogicalShift", FromBits(0x80000000), -40, 0x00800000},  // -40 acts as -8
      {"ArithmeticShift", -8, INT32_MIN, -8},
      {"LogicalShift", -8, INT32_MIN, -8},
      {"LogicalShift", 3, 1, 6},  // left shifts alike
      {"BitIncl", 0, 31, INT32_MIN},
      {"BitIncl", 5, 40, 5},
      {"BitIncl", 5, -1, 5},
      {"BitIncl", 5, 1, 7},
      {"BitExcl", -1, 0, -2},
      {"BitExcl", -1, 31, 2147483647},
      {"BitExcl", 7, 32, 7},
      {"BitExcl", 7, INT32_MIN, 7},
      {"BitwiseDiff", 12, 10, 4},
      {"BitwiseDiff", 10, 12, 2},
      {"BitwiseNOr", 12, 10, -9},    // NOT (a AND b)
      {"BitwiseNAnd", 12, 10, -15},  // NOT (a OR b)
  };
  for (const TwoArgCase& c : cases) {
    EXPECT_EQ(host.Call<int32_t>(c.method, c.a, c.b), c.expected)
        << c.method << "(" << c.a << ", " << c.b << ")";
  }
}

TEST_F(BitsTest, OneArgumentMethods) {
  EXPECT_EQ(host.Call<int32_t>("BitVal", 0), 1);
  EXPECT_EQ(host.Call<int32_t>("BitVal", 31), INT32_MIN);
  EXPECT_EQ(host.Call<int32_t>("BitVal", 32), 0);
  EXPECT_EQ(host.Call<int32_t>("BitVal", -1), 0);
  EXPECT_EQ(host.Call<int32_t>("BitwiseNot", 0), -1);
  EXPECT_EQ(host.Call<int32_t>("BitwiseNot", 5), -6);
}

TEST_F(BitsTest, BitIsSetAnswersOneOrZero) {
  const struct {
    int32_t value, bit;
    bool expected;
  } cases[] = {{-1, 31, true},  {4, 2, true},          {4, 1, false}, {-1, 32, false},
               {-1, -1, false}, {INT32_MIN, 31, true}, {1, 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(host.Call<bool>("BitIsSet", c.value, c.bit), c.expected)
        << "BitIsSet(" << c.value << ", " << c.bit << ")";
  }
}

TEST_F(BitsTest, RotateInsideAField) {
  const struct {
    uint32_t value;
    int32_t count, offset, width;
    uint32_t expected;
  } cases[] = {
      {0xF1, 1, 0, 8, 0xE3},
      {0xF1, -1, 0, 8, 0xF8},
      {0x12345678, 4, 0, 32, 0x23456781},
      {0x12345678, -4, 0, 32, 0x81234567},
      {0x12345678, 8, 0, 16, 0x12347856},  // only the low 16 bits turn
      {0xA500, 4, 8, 8, 0x5A00},
      {11, 1, 1, 3, 7},
      {0x12345678, 2, -4, 8, 0x12345672},  // field cut to bits 0 to 3
      {0x40000000, 1, 30, 8, 0x80000000},  // field cut to bits 30 and 31
      {0xF0, 8, 0, 8, 0xF0},               // a count equal to the width
      {1, 9, 0, 8, 2},                     // counts reduce modulo the width
      {1, -9, 0, 8, 128},
      {0x12345678, 36, 0, 32, 0x23456781},
      {0x12345678, 0, 0, 32, 0x12345678},  // count 0
      {0x12345678, 3, 5, 1, 0x12345678},   // a one-bit field
      {0x12345678, 3, 5, 0, 0x12345678},
      {0x12345678, 3, 5, -7, 0x12345678},
      {0xFFFFFFFF, 1, 31, 8, 0xFFFFFFFF},  // offsets from 31 up
      {0x80000001, 1, 31, 2, 0x80000001},
      {0x12345678, 1, 2147483647, 2147483647, 0x12345678},  // no sum may wrap
      {0x12345678, 1, INT32_MIN, 2147483647, 0x12345678},
      {0x12345678, 1, -2147483647, INT32_MIN, 0x12345678},
      {0x80000000, INT32_MIN, 0, 32, 0x80000000},  // -2^31 is a multiple of 32
      {0x00000001, INT32_MIN, 0, 31, 0x20000000},  // -2^31 turns down by 2 in 31 bits
      {0x00000001, 2147483647, 0, 32, 0x80000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.Call<int32_t>("BitwiseRotate", FromBits(c.value), c.count, c.offset, c.width),
              FromBits(c.expected))
        << std::hex << "BitwiseRotate(0x" << c.value << ", " << std::dec << c.count << ", "
        << c.offset << ", " << c.width << ")";
  }
}

// Every field position and count around the word's edges against the bit-by-bit model.
TEST_F(BitsTest, RotateAgreesWithBitByBitModel) {
  const uint32_t value = 0x9E3779B9;
  for (int32_t offset = -3; offset <= 33; ++offset) {
    for (int32_t width = -1; width <= 34; ++width) {
      for (int32_t count :
           {-65, -33, -31, -9, -1, 1, 2, 7, 31, 32, 33, 100, INT32_MIN, INT32_MAX}) {
        ASSERT_EQ(host.Call<int32_t>("BitwiseRotate", FromBits(value), count, offset, width),
                  FromBits(korrin::reference::RotateBitByBit(value, count, offset, width)))
            << "count " << count << ", offset " << offset << ", width " << width;
      }
    }
  }
}

// The count's reduction modulo the width, where a quotient worked out without a division would
// go wrong first: on either side of the multiples of every width, near 0 and near both ends of
// the Integer's range, for every width and a field at either end of the word.
TEST_F(BitsTest, RotateReducesEveryCountModuloTheWidth) {
  const uint32_t value = 0xC6A4A793;
  for (int32_t width = 2; width <= 32; ++width) {
    for (const int32_t offset : {0, 32 - width}) {
      for (const int64_t multiple : {int64_t{0}, int64_t{width}, int64_t{INT32_MAX} / width * width,
                                     int64_t{INT32_MIN} / width * width, -int64_t{width}}) {
        for (int64_t near = multiple - width - 1; near <= multiple + width + 1; ++near) {
          if (near < INT32_MIN || near > INT32_MAX) continue;
          const auto count = static_cast<int32_t>(near);
          ASSERT_EQ(host.Call<int32_t>("BitwiseRotate", FromBits(value), count, offset, width),
                    FromBits(korrin::reference::RotateBitByBit(value, count, offset, width)))
              << "count " << count << ", offset " << offset << ", width " << width;
        }
      }
    }
  }
}

}  // namespace
