// Bit operations on the host's 32-bit Integer.
#pragma once

#include <cstdint>

namespace korrin {

int32_t ArithmeticShift(int32_t value, int32_t count);
int32_t LogicalShift(int32_t value, int32_t count);
int32_t BitwiseRotate(int32_t value, int32_t count, int32_t offset, int32_t width);
int32_t BitwiseNot(int32_t value);
int32_t BitVal(int32_t bitNumber);
int32_t BitIncl(int32_t value, int32_t bitNumber);
int32_t BitExcl(int32_t value, int32_t bitNumber);
int32_t BitIsSet(int32_t value, int32_t bitNumber);  // 1 or 0 in the whole word
int32_t BitwiseDiff(int32_t val1, int32_t val2);
int32_t BitwiseNOr(int32_t val1, int32_t val2);
int32_t BitwiseNAnd(int32_t val1, int32_t val2);

extern const char ArithmeticShiftDeclaration[];
extern const char LogicalShiftDeclaration[];
extern const char BitwiseRotateDeclaration[];
extern const char BitwiseNotDeclaration[];
extern const char BitValDeclaration[];
extern const char BitInclDeclaration[];
extern const char BitExclDeclaration[];
extern const char BitIsSetDeclaration[];
extern const char BitwiseDiffDeclaration[];
extern const char BitwiseNOrDeclaration[];
extern const char BitwiseNAndDeclaration[];

}  // namespace korrin
