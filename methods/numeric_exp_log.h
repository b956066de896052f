// The exponential and logarithm kernels of the hyperbolic functions, each in two precisions:
// a fast one in double-double, inline here, whose error bound the callers' rounding tests use,
// and an accurate one in triple-double (numeric_exp_log.cpp) for the rare argument whose fast
// result lies too near a rounding boundary. The tables are numeric_exp_log.cpp's, printed by
// reference/numeric_table.cpp (`numeric_table --kernel-constants`).
//
// e^x: x = (32 k + j) ln2/32 + r with |r| <= ln2/64, so e^x = 2^k * 2^(j/32) * e^r: a table of
// 2^(j/32) and a polynomial for e^r - 1.
// log(v): v = 2^k * m with m in [1, 2); m * r = 1 + z with r a 21-bit approximation of
// 1 / (1 + j/128) and |z| <= 2^-8 (plus 2^-20), so log(v) = k ln2 - log(r) + log(1 + z): a table
// of r and -log(r) and a polynomial for log(1 + z). For j = 0, r is 1 and z is m - 1 exactly,
// so the relative error stays small near v = 1.
#pragma once

#include <bit>
#include <cstdint>

#include "methods/numeric_double_double.h"

namespace korrin::numeric {

// 2^(j/32) for j = 0 to 31, to 159 bits.
extern const TripleDouble kExp2Table[32];

struct LogRow {
  double reciprocal;      // r, to 21 bits
  TripleDouble minusLog;  // -log(r): a multiple of 2^-42, then the rest to 159 bits
};
// For j = 0 to 128: k ln2 - log(r) is exact in the high parts.
extern const LogRow kLogTable[129];

// ln2/32 as a 37-bit head (n times it is exact for |n| < 2^16) and the rest.
constexpr TripleDouble kLn2Over32 = {0x1.62e42fefap-6, 0x1.cf79abc9e3b3ap-45,
                                     -0x1.ff0342542fc33p-99};
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;
// ln2 as a 42-bit head (k times it is exact for |k| < 2^11) and the rest.
constexpr TripleDouble kLn2 = {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45, 0x1.f97b57a079a19p-103};
// Added and taken away again, rounds a double below 2^51 in magnitude to an integer.
constexpr double kRoundingShift = 0x1.8p52;

// value * 2^exponent.
struct ScaledDoubleDouble {
  DoubleDouble value;
  int exponent;
};
struct ScaledTripleDouble {
  TripleDouble value;
  int exponent;
};

inline DoubleDouble Leading(TripleDouble t) { return {t.high, t.mid}; }

// ---- e^x, fast ---------------------------------------------------------------------------

// The number of steps of ln2/32 nearest x, as a double (an integer, exactly).
[[gnu::always_inline]] inline double StepsNearest(double x) {
  return (x * kThirtyTwoOverLn2 + kRoundingShift) - kRoundingShift;
}

// x - n ln2/32 for |n| < 2^16, within 2^-82: x - n times the head is exact, the product with
// the rest is rounded once (below 2^-29 for |x| < 745) and the rest of ln2/32 past 106 bits is
// dropped.
[[gnu::always_inline]] inline DoubleDouble ReducedArgument(double x, double n) {
  return TwoSum(x - n * kLn2Over32.high, -n * kLn2Over32.mid);
}

// The table's power and 2^k for `steps` = 32 k + j.
[[gnu::always_inline]] inline ScaledDoubleDouble PowerOfSteps(int steps) {
  const int j = steps & 31;
  return {Leading(kExp2Table[j]), (steps - j) / 32};
}

// e^r - 1 for |r| <= ln2/64 plus 2^-60, within 2^-73 absolutely: h = r.high, h + h^2/2 as an
// exact sum (h^2/2 from the halves of h), the Taylor terms from h^3 to h^8 in double (the first,
// below 2^-22, within 2^-74; the next left out is below 2^-77), and the low word of r times the
// derivative e^r.
[[gnu::always_inline]] inline DoubleDouble ExpM1Near0(DoubleDouble r) {
  const double h = r.high;
  const DoubleDouble halves = Split<27>(h);
  const double halfSquareHigh = 0.5 * halves.high * halves.high;  // 53 bits: exact
  const double halfSquareRest = halves.high * halves.low + 0.5 * halves.low * halves.low;
  const double h2 = h * h;
  const double tail = h * h2 *
                      ((1.0 / 6 + h * (1.0 / 24)) + h2 * (1.0 / 120 + h * (1.0 / 720)) +
                       h2 * h2 * (1.0 / 5040 + h * (1.0 / 40320)));
  const DoubleDouble sum = TwoSum(h, halfSquareHigh);
  return FastTwoSum(sum.high,
                    sum.low + (halfSquareRest + tail + r.low * (1.0 + h * (1.0 + 0.5 * h))));
}

// e^x = 2^exponent * value, within 2^-72 relative, for |x| < 745 (value in [0.98, 2.03)):
// the reduction's 2^-82 and e^r - 1's 2^-73, the table's power to 106 bits, and the product
// and sum (2^-104).
[[gnu::always_inline]] inline ScaledDoubleDouble Exp(double x) {
  const double n = StepsNearest(x);
  const ScaledDoubleDouble p = PowerOfSteps(static_cast<int>(n));
  const DoubleDouble expM1 = ExpM1Near0(ReducedArgument(x, n));
  return {Add(p.value, Multiply(p.value, expM1)), p.exponent};
}

// value * 2^exponent as a double-double, for a normal result.
[[gnu::always_inline]] inline DoubleDouble Unscaled(const ScaledDoubleDouble& e) {
  const double scale = PowerOfTwo(e.exponent);
  return {scale * e.value.high, scale * e.value.low};
}

// e^x and e^-x, each within 2^-72 relative, for 0 <= x < 708: one reduction and one polynomial
// shared, e^r - 1 and e^-r - 1 being the sum and the difference of its even and odd parts
// (bounds as in ExpM1Near0 and Exp).
struct ExpPair {
  DoubleDouble plus, minus;  // e^x, e^-x
};

[[gnu::always_inline]] inline ExpPair ExpAndReciprocal(double x) {
  const double n = StepsNearest(x);
  const DoubleDouble r = ReducedArgument(x, n);
  const double h = r.high;
  const DoubleDouble halves = Split<27>(h);
  const double halfSquareHigh = 0.5 * halves.high * halves.high;  // exact
  const double h2 = h * h;
  // The even part past halfSquareHigh, and the odd part past h.
  const double even = (halves.high * halves.low + 0.5 * halves.low * halves.low) + r.low * h +
                      h2 * h2 * ((1.0 / 24 + h2 * (1.0 / 720)) + h2 * h2 * (1.0 / 40320));
  const double odd =
      r.low * (1.0 + 0.5 * h2) + h * h2 * ((1.0 / 6 + h2 * (1.0 / 120)) + h2 * h2 * (1.0 / 5040));
  const DoubleDouble plusSum = TwoSum(h, halfSquareHigh);
  const DoubleDouble minusSum = TwoSum(-h, halfSquareHigh);
  const DoubleDouble plusM1 = FastTwoSum(plusSum.high, plusSum.low + (even + odd));
  const DoubleDouble minusM1 = FastTwoSum(minusSum.high, minusSum.low + (even - odd));
  const int steps = static_cast<int>(n);
  const ScaledDoubleDouble p = PowerOfSteps(steps), q = PowerOfSteps(-steps);
  return {Unscaled({Add(p.value, Multiply(p.value, plusM1)), p.exponent}),
          Unscaled({Add(q.value, Multiply(q.value, minusM1)), q.exponent})};
}

// ---- log(v), fast ------------------------------------------------------------------------

// log(v) + extra * ln2 as an unnormalised sum high + low, for a finite v = high + low >= 2^-1021
// (|low| at most an ulp of high), within 2^-66 absolutely: z to 2^-106 of it; log(1 + z) to
// h^8 in double (h = z.high, |h| <= 2^-8 + 2^-20: the largest term, h^2/2 <= 2^-17, within
// 2^-69, the first left out below 2^-74); the table's values to 2^-97 and k ln2's to 2^-87;
// the low sum's three roundings below 2^-70 each.
[[gnu::always_inline]] inline DoubleDouble Log(DoubleDouble v, int extra = 0) {
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u);
  const LogRow& row = kLogTable[((bits >> 44 & 0xFF) + 1) >> 1];  // m's nearest j/128
  const double r = row.reciprocal;
  const DoubleDouble mParts = Split<21>(m);  // 32 and 21 bits
  // z = m r - 1 + (low / 2^k) r: the first product and difference are exact (a multiple of
  // 2^-52), and so is the second product (below 2^-32, a multiple of 2^-73); when it is the
  // larger, their sum is exact, so the fast sum is exact either way.
  DoubleDouble z = FastTwoSum(mParts.high * r - 1.0, mParts.low * r);
  z.low += v.low * PowerOfTwo(-exponent) * r;  // 0 for v.high >= 2^1023, when low is 0

  const double h = z.high;
  const double h2 = h * h;
  const double poly = h2 * (-0.5 + h * ((1.0 / 3 - h * (1.0 / 4)) + h2 * (1.0 / 5 - h * (1.0 / 6)) +
                                        h2 * h2 * (1.0 / 7 - h * (1.0 / 8))));

  const int k = exponent + extra;
  const double head = k * kLn2.high + row.minusLog.high;  // exact
  const DoubleDouble sum = TwoSum(head, h);
  const double low = sum.low + (k * kLn2.mid + row.minusLog.mid) + (poly + z.low * (1.0 - h));
  return {sum.high, low};
}

// ---- The accurate kernels (numeric_exp_log.cpp) ------------------------------------------

// e^x = 2^exponent * value, within 2^-132 relative, for |x| < 745 (value in [0.98, 2.03)).
ScaledTripleDouble AccurateExp(double x);

// log(v) + extra * ln2, for a finite v >= 2^-1000 in triple-double: within 2^-132 of it
// relative, and within 2^-138 relative when v is within 2^-9 of 1.
TripleDouble AccurateLog(TripleDouble v, int extra = 0);

// log(1 + u) for u > -1/2 in triple-double, within 2^-132 relative: near 0 (where 1 + u
// rounds within 2^-9 of 1) from u itself, so that its relative error is kept.
TripleDouble AccurateLogOnePlus(TripleDouble u);

// 1/n! for n = 0 to 23, to 159 bits: the series of the accurate sinh and cosh.
extern const TripleDouble kInverseFactorials[24];

}  // namespace korrin::numeric
