#include "methods/truncate.h"

#include <xmmintrin.h>  // the SSE control and status word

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
  // A caller may give the x87 unit and SSE different modes. The C library's environment
  // keeps the x87 one everywhere, but mingw-w64's leaves SSE's out: that word is kept here.
  std::fenv_t caller;
  std::fegetenv(&caller);
  const unsigned callerSse = _mm_getcsr();
  std::fesetround(FE_TONEAREST);  // both units
  // The volatile operand and result pin the multiplication between the changes.
  volatile double operand = a;
  volatile double product = operand * b;
  std::fesetenv(&caller);
  _mm_setcsr(callerSse);  // modes and exception flags, as they were
  return product;
}

}  // namespace korrin
