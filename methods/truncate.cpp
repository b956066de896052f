#include "methods/truncate.h"

#include <cfenv>

namespace korrin {

namespace {
constexpr double kTwoTo63 = 0x1p63;  // exactly representable, as is -2^63
}

std::optional<int64_t> TruncateTowardZero(double value) {
  // No double lies strictly between -2^63 - 1 and -2^63, so these bounds take in every value
  // whose truncation fits. NaN fails both comparisons.
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) return std::nullopt;
  return static_cast<int64_t>(value);  // a C++ conversion truncates in every rounding mode
}

double ProductToNearest(double a, double b) {
  const int callerMode = std::fegetround();
  if (callerMode == FE_TONEAREST) return a * b;
  std::fesetround(FE_TONEAREST);
  // The volatile operand and result pin the multiplication between the two mode changes.
  volatile double operand = a;
  volatile double product = operand * b;
  std::fesetround(callerMode);
  return product;
}

}  // namespace korrin
