// Double-double and triple-double arithmetic for the numeric kernels: a value carried as the
// unevaluated sum of two (or three) doubles, and the error-free steps it is built from.
//
// Exact only in IEEE double arithmetic rounded to nearest, each operation rounded to double: no
// x87 extended precision (the 32-bit builds compile for SSE2), no fused multiply-add contracted
// into them (ISO C++ mode contracts nothing), no -ffast-math. Barring overflow and underflow.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korrin::numeric {

static_assert(FLT_EVAL_METHOD == 0, "the numeric kernels need double arithmetic (SSE2)");

// |v|, as one SSE2 and: std::fabs can be x87 code behind a volatile asm in a C library's header
// (mingw-w64's, for 32-bit x86), two trips through memory on every call and never moved or
// dropped by the optimiser.
constexpr double Magnitude(double v) { return __builtin_fabs(v); }

struct DoubleDouble {
  double high, low;
};

// a + b exactly.
inline DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return {sum, (a - aPart) + (b - bPart)};
}

// a + b exactly, given |a| >= |b| (or a == 0).
inline DoubleDouble FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a as head + rest, the head of 53 - s significant bits and the rest of s (Veltkamp's split,
// with kSplitter = 2^s + 1, for |a| < 2^(1023 - s)): floating-point operations only, no bit
// masks, which cost a trip through memory in 32-bit code.
template <int s>
constexpr DoubleDouble Split(double a) {
  constexpr double kSplitter = static_cast<double>((uint64_t{1} << s) + 1);
  const double scaled = kSplitter * a;
  const double high = scaled - (scaled - a);
  return {high, a - high};
}

// a * b exactly (Dekker's product: both split into halves of 26 bits), for |a|, |b| < 2^995.
inline DoubleDouble TwoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = Split<27>(a), y = Split<27>(b);
  const double error =
      ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
  return {product, error};
}

// The sums and products below are within 2^-104 of the exact result, relative to the larger
// operand (sums) or to the result (products); each result is normalised by a fast sum.
inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble highs = TwoSum(a.high, b.high);
  const DoubleDouble lows = TwoSum(a.low, b.low);
  const DoubleDouble sum = FastTwoSum(highs.high, highs.low + lows.high);
  return FastTwoSum(sum.high, sum.low + lows.low);
}

inline DoubleDouble Add(DoubleDouble a, double b) {
  const DoubleDouble sum = TwoSum(a.high, b);
  return FastTwoSum(sum.high, sum.low + a.low);
}

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble product = TwoProduct(a.high, b.high);
  return FastTwoSum(product.high, product.low + (a.high * b.low + a.low * b.high));
}

// One division: q = a.high / b.high to about an ulp, then the remainder a - q b (its first
// difference exact: q b is within an ulp or two of a) over b.
inline DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
  const double inverse = 1.0 / b.high;
  const double first = a.high * inverse;
  const DoubleDouble product = TwoProduct(first, b.high);
  const double remainder = ((a.high - product.high) - product.low) + (a.low - first * b.low);
  return FastTwoSum(first, remainder * inverse);
}

// 2^e for e in [-1022, 1023], from its bits, shifted into place in an SSE2 register: made in
// general registers, in 32-bit code the bits reach an SSE2 register through memory as two 32-bit
// stores and one 64-bit load, which cannot take its value from the stores in flight, a stall
// on every call.
inline double PowerOfTwo(int e) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_slli_epi64(_mm_cvtsi32_si128(e + 1023), 52)));
#else
  return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52);
#endif
}

// value * 2^e, for e in [-2044, 2046]: exact when the result is a normal double, and the
// rounded infinity past the largest.
inline double Scaled(double value, int e) {
  const int half = e / 2;
  return value * PowerOfTwo(half) * PowerOfTwo(e - half);
}

// ---- The rounding test -------------------------------------------------------------------

// A result of a fast path: the double it rounds to, when every value within its error bound of
// the computed one rounds to that same double.
struct Rounding {
  double value;
  bool decided;
};

// v = high + low rounded to nearest (|high| >= |low|), decided when v - error and v + error
// round alike: the exact value, within `error` of v, then rounds to it too (rounding is
// monotonic), and so does v itself, the sum's head. `error` must also cover the rounding of
// low -+ error (2^-53 of it): callers pass a bound with 2^-100 relative to spare, which covers
// it once v is normalised (|low| <= 2^-53 |high|). The value is ready before the test, which
// only decides whether it stands.
[[gnu::always_inline]] inline Rounding RoundedIfClear(DoubleDouble v, double error) {
  const DoubleDouble n = FastTwoSum(v.high, v.low);
  const double below = n.high + (n.low - error);
  const double above = n.high + (n.low + error);
  return {n.high, below == above};
}

// The same test on high + low as it stands, without normalising it first (|low| may be far
// above high's ulp): `error` must then cover, beside the sum's own error, the rounding of low
// -+ error, 2^-53 (|low| + error). The value is the first of the two sums, which only stands
// when decided (it is then high + low rounded, as the exact sum lies between the two).
[[gnu::always_inline]] inline Rounding RoundedIfClearUnnormalised(DoubleDouble v, double error) {
  const double below = v.high + (v.low - error);
  const double above = v.high + (v.low + error);
  return {below, below == above};
}

// ---- Triple-double -----------------------------------------------------------------------
//
// For the accurate paths: high + mid + low, with |mid| <= 2^-52 |high| and |low| <= 2^-52 |mid|
// (about 159 bits). Each operation below is within 2^-148 of its exact result, relative to the
// larger operand (sums) or to the result (products, quotients, roots): the terms it drops or
// rounds are products of two lows, or sums of terms below 2^-104 rounded once (2^-157 each,
// a handful of them).

struct TripleDouble {
  double high, mid, low;
};

constexpr TripleDouble Triple(double value) { return {value, 0.0, 0.0}; }
constexpr TripleDouble Triple(DoubleDouble value) { return {value.high, value.low, 0.0}; }

// a + b + c exactly, renormalised: high is a + (b + c) rounded, mid + low the rest.
inline TripleDouble Renormalised(double a, double b, double c) {
  const DoubleDouble bc = TwoSum(b, c);
  const DoubleDouble head = TwoSum(a, bc.high);
  const DoubleDouble rest = TwoSum(head.low, bc.low);
  const DoubleDouble top = FastTwoSum(head.high, rest.high);
  return {top.high, top.low, rest.low};
}

inline TripleDouble Negated(TripleDouble a) { return {-a.high, -a.mid, -a.low}; }

inline TripleDouble Add(TripleDouble a, TripleDouble b) {
  const DoubleDouble highs = TwoSum(a.high, b.high);
  const DoubleDouble mids = TwoSum(a.mid, b.mid);
  const DoubleDouble second = TwoSum(highs.low, mids.high);
  return Renormalised(highs.high, second.high, (second.low + mids.low) + (a.low + b.low));
}

inline TripleDouble Multiply(TripleDouble a, double b) {
  const DoubleDouble p0 = TwoProduct(a.high, b);
  const DoubleDouble p1 = TwoProduct(a.mid, b);
  const DoubleDouble second = TwoSum(p0.low, p1.high);
  return Renormalised(p0.high, second.high, (second.low + p1.low) + a.low * b);
}

inline TripleDouble Multiply(TripleDouble a, TripleDouble b) {
  const DoubleDouble p0 = TwoProduct(a.high, b.high);
  const DoubleDouble p1 = TwoProduct(a.high, b.mid);
  const DoubleDouble p2 = TwoProduct(a.mid, b.high);
  const DoubleDouble mids = TwoSum(p1.high, p2.high);
  const DoubleDouble second = TwoSum(p0.low, mids.high);
  const double third = (second.low + mids.low) + (p1.low + p2.low) +
                       (a.high * b.low + a.low * b.high + a.mid * b.mid);
  return Renormalised(p0.high, second.high, third);
}

// a / b: three quotients of the leading parts, each taken off the remainder.
inline TripleDouble Divide(TripleDouble a, TripleDouble b) {
  const double q0 = a.high / b.high;
  TripleDouble remainder = Add(a, Negated(Multiply(b, q0)));
  const double q1 = remainder.high / b.high;
  remainder = Add(remainder, Negated(Multiply(b, q1)));
  const double q2 = remainder.high / b.high;
  return Renormalised(q0, q1, q2);
}

// sqrt(v) for v > 0: the double root, then two Newton steps s + (v - s^2) / 2s, the first to
// about 2^-104, the second to the precision of the arithmetic.
inline TripleDouble SquareRoot(TripleDouble v) {
  const double root = std::sqrt(v.high);
  const double half = 0.5 / root;
  const TripleDouble first = Triple(root);
  const double c1 = Add(v, Negated(Multiply(first, first))).high * half;
  const TripleDouble second = Renormalised(root, c1, 0.0);
  const double c2 = Add(v, Negated(Multiply(second, second))).high * half;
  return Renormalised(root, c1, c2);
}

// The double nearest high + mid + low (ties to even), for a normal result: the sum of the
// first two rounded, corrected where it lands exactly halfway and the rest breaks the tie.
inline double RoundedToNearest(TripleDouble v) {
  const DoubleDouble first = TwoSum(v.high, v.mid);
  const DoubleDouble rest = TwoSum(first.low, v.low);  // first.low + low exactly
  const DoubleDouble sum = FastTwoSum(first.high, rest.high);
  if (sum.low != 0 && rest.low != 0 && (sum.low > 0) == (rest.low > 0)) {
    // The exact value lies beyond sum.high + sum.low: past the neighbour's halfway point when
    // sum.low is half the gap to that neighbour.
    const uint64_t bits = std::bit_cast<uint64_t>(sum.high);
    const bool away = (sum.low > 0) == (sum.high > 0);
    const double neighbour = std::bit_cast<double>(away ? bits + 1 : bits - 1);
    if (neighbour - sum.high == 2 * sum.low) return neighbour;
  }
  return sum.high;
}

}  // namespace korrin::numeric
