// Conversions of doubles to integers that don't depend on the caller's floating-point
// environment and leave it as they found it.
#pragma once

#include <cstdint>
#include <optional>

namespace korrin {

// `value` truncated toward zero, when that lies in the signed 64-bit range; nothing for NaN,
// for the infinities and for every other value whose truncation falls outside the range.
// The caller's rounding mode plays no part.
std::optional<int64_t> TruncateTowardZero(double value);

// `a` × `b` rounded to the nearest double, ties to even, whatever rounding mode the caller
// has set; the caller's floating-point environment is in force again on return.
double ProductToNearest(double a, double b);

}  // namespace korrin
