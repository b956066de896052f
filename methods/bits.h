// Bit operations on the host's 32-bit Integer, for GlobalMethodTable. Each function, its
// contract and its declaration text are in bits.cpp.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace korrin {

KORRIN_GLOBAL_METHOD(int32_t, ArithmeticShift, int32_t value, int32_t count);
KORRIN_GLOBAL_METHOD(int32_t, LogicalShift, int32_t value, int32_t count);
KORRIN_GLOBAL_METHOD(int32_t, BitwiseRotate, int32_t value, int32_t count, int32_t offset,
                     int32_t width);
KORRIN_GLOBAL_METHOD(int32_t, BitwiseNot, int32_t value);
KORRIN_GLOBAL_METHOD(int32_t, BitVal, int32_t bitNumber);
KORRIN_GLOBAL_METHOD(int32_t, BitIncl, int32_t value, int32_t bitNumber);
KORRIN_GLOBAL_METHOD(int32_t, BitExcl, int32_t value, int32_t bitNumber);
KORRIN_GLOBAL_METHOD(int32_t, BitIsSet, int32_t value, int32_t bitNumber);
KORRIN_GLOBAL_METHOD(int32_t, BitwiseDiff, int32_t val1, int32_t val2);
KORRIN_GLOBAL_METHOD(int32_t, BitwiseNOr, int32_t val1, int32_t val2);
KORRIN_GLOBAL_METHOD(int32_t, BitwiseNAnd, int32_t val1, int32_t val2);

}  // namespace korrin
