// The exponential and logarithm kernels of the hyperbolic functions, each in two precisions:
// a fast one, inline here (e^x: the leading product exact, the rest in plain double; log: a
// double-double), whose error bound the callers' rounding tests use,
// and an accurate one in triple-double (numeric_exp_log.cpp) for the rare argument whose fast
// result lies too near a rounding boundary. The tables are numeric_exp_log.cpp's, printed by
// reference/numeric_table.cpp (`numeric_table --kernel-constants`).
//
// e^x: x = (32 k + j) ln2/32 + r with |r| <= ln2/64, so e^x = 2^k * 2^(j/32) * e^r: a table of
// 2^(j/32) and a polynomial for e^r - 1 (the accurate e^x). The fast e^x takes steps of ln2/256
// and a table of 2^(j/256) instead, so that r, and the rounding errors that scale with it, are
// eight times smaller.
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
// 2^(j/256) for j = 0 to 255, to 106 bits: the table of the fast e^x.
extern const DoubleDouble kFineExp2Table[256];
// Their heads split into halves of 26 bits (Split<27>), for products that are exact.
struct Exp2Halves {
  DoubleDouble row[256];
};
extern const Exp2Halves kExp2Halves;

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
// ln2/256 as a 34-bit head (n times it is exact for |n| < 2^19) and the rest.
constexpr DoubleDouble kLn2Over256 = {0x1.62e42fef8p-9, 0x1.1cf79abc9e3b4p-44};
constexpr double kTwoFiftySixOverLn2 = 0x1.71547652b82fep+8;
// ln2 as a 42-bit head (k times it is exact for |k| < 2^11) and the rest.
constexpr TripleDouble kLn2 = {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45, 0x1.f97b57a079a19p-103};
// Added and taken away again, rounds a double below 2^51 in magnitude to an integer.
constexpr double kRoundingShift = 0x1.8p52;

// value * 2^exponent.
struct ScaledTripleDouble {
  TripleDouble value;
  int exponent;
};

// ---- e^x, fast ---------------------------------------------------------------------------

// The number of steps of ln2/32 nearest x, as a double (an integer, exactly): the accurate e^x's.
[[gnu::always_inline]] inline double StepsNearest(double x) {
  return (x * kThirtyTwoOverLn2 + kRoundingShift) - kRoundingShift;
}

// The number of steps of ln2/256 nearest x, as a double (an integer, exactly).
[[gnu::always_inline]] inline double FineStepsNearest(double x) {
  return (x * kTwoFiftySixOverLn2 + kRoundingShift) - kRoundingShift;
}

// e^x = 2^exponent * value, value = T (1 + p) with T = 2^(j/256) and p = e^r - 1, within `error`
// of it (absolutely, on the same scale).
struct ScaledExp {
  DoubleDouble value;
  double error;
  int exponent;
};

// For a first attempt in plain double, on the finer table (its rounding errors scale with r):
// x = steps ln2/256 + r, |r| <= ln2/512 (1 + 2^-33) < 2^-9.52 for |x| < 711 (|steps| < 2^18.01).
// r rounded: x - steps times ln2/256's head exact (34 bits times 19, then Sterbenz), steps times
// the rest within 2^-78 (below 2^-25), the rest's own rounding (2^-97) 2^-79 times steps, their
// difference within 2^-53 |r|: within 2^-53 |r| + 2^-77.4. p = e^(-+r) - 1 from Taylor's series
// to r^6 (the next term below 2^-79) as its odd and even parts, even + odd or even - odd within
// 2.01 * 2^-53 |p| (the odd sum, the even part's 3 * 2^-53 of a value below 2^-10.5 of it, and
// their sum); r's rounding moves p by 1.003 * 2^-53 |p| (e^r < 1.0014, |r| < 1.0014 |p|), and
// |p| < 1.0015 |r|. The bounds of the callers' rounding tests scale with |r| (size), which is
// ready well before the sums they test.
struct QuickReduction {
  double even, odd, size;
  int steps;
};

[[gnu::always_inline]] inline QuickReduction QuickReducedForExp(double x) {
  const double n = FineStepsNearest(x);
  const double r = (x - n * kLn2Over256.high) - n * kLn2Over256.low;
  const double r2 = r * r;
  const double odd = r + r * r2 * (1.0 / 6 + r2 * (1.0 / 120));
  const double even = r2 * ((0.5 + r2 * (1.0 / 24)) + r2 * r2 * (1.0 / 720));
  return {even, odd, Magnitude(r), static_cast<int>(n)};
}

// e^(sign x) = 2^exponent (T.high + low), T = 2^(j/256) from the finer table, low = T.low +
// T.high p rounded, |low| <= 1.0016 size + 2^-53 T with size = T.high |r|. What low leaves out or
// rounds, beside p's own error (above): T.low p (T.low below 2^-53 T), the product and the sum,
// each within 2^-53 of T.high |p| or of |low|; T past 106 bits 2^-106 T. In all low is within
// 6.03 * 2^-53 size + 2^-76.8 T of e^(sign x) / 2^exponent - T.high (the reduction's 2^-77.4
// and the series' 2^-79 times e^r).
struct QuickExp {
  double high, low, size;
  int exponent;
};

[[gnu::always_inline]] inline QuickExp QuickExpFromReduction(const QuickReduction& e, double sign) {
  const int steps = static_cast<int>(sign) * e.steps;
  const DoubleDouble& t = kFineExp2Table[steps & 255];
  return {t.high, t.low + t.high * (e.even + sign * e.odd), t.high * e.size, steps >> 8};
}

// The shared pieces of e^x and e^-x: x = steps ln2/256 + r, r = r.high + r.low within 2^-77.4
// (as for the first attempt, the difference now kept whole by a sum), h = r.high split into
// 26-bit halves, and e^r - 1 - r as its even and odd parts past h (to h^6: the first term left
// out, h^7/7!, below 2^-79 for |h| < 2^-9.52).
struct ExpReduction {
  DoubleDouble r, halves;
  double even, odd;
  int steps;
};

[[gnu::always_inline]] inline ExpReduction ReducedForExp(double x) {
  const double n = FineStepsNearest(x);
  const DoubleDouble r = TwoSum(x - n * kLn2Over256.high, -n * kLn2Over256.low);
  const double h = r.high, h2 = h * h;
  const double even = 0.5 * h2 + h2 * h2 * (1.0 / 24 + h2 * (1.0 / 720));
  const double odd = h * h2 * (1.0 / 6 + h2 * (1.0 / 120));
  return {r, Split<27>(h), even, odd, static_cast<int>(n)};
}

// 2^(steps/256) (1 + p) for p = e^(sign r) - 1 = sign (h + r.low) + q + r.low h, q the even part
// plus sign times the odd one (|q| <= 2^-20): T times the head of h exact (T's head split into
// 26-bit halves, T1 rh exact and T2 rh, below 2^-35.5 T, to 2^-88), its sum with T's head exact,
// and the rest in plain double. The error is within 1.19 * 2^-50 T |q| + 2^-76 T: q within
// 3 * 2^-53 of it (h^2, the even sum, and the sum of the two parts rounded), its sum with
// r.low h within 2^-53 |q|, and five roundings of sums and a product, each within 2^-53 of a
// value below T (|q| + 2^-34): 9 * 2^-53 T |q| and 2^-84.6 T in all; the terms left out (h^7/7!,
// r.low h^2/2) below 2^-78.9 T, the reduction's 2^-77.4, the table's 2^-106. The value is within
// 1.0014 of T, its head and rest summed exactly (the last rounding within 2^-104).
[[gnu::always_inline]] inline ScaledExp ExpFromReduction(const ExpReduction& e, double sign) {
  const int steps = static_cast<int>(sign) * e.steps;
  const int j = steps & 255;
  const DoubleDouble& t = kFineExp2Table[j];
  const DoubleDouble tHalves = kExp2Halves.row[j];
  const double rh = sign * e.halves.high, rl = sign * e.halves.low;
  const double rLow = sign * e.r.low;
  const double q = e.even + sign * e.odd;
  const DoubleDouble head = FastTwoSum(t.high, tHalves.high * rh);  // the product exact
  const double p = (rl + rLow) + (q + e.r.low * e.r.high);
  const double rest = (tHalves.low * rh + t.high * p) + t.low * (1.0 + ((rh + rl) + q));
  const DoubleDouble sum = FastTwoSum(head.high, rest);
  return {
      {sum.high, sum.low + head.low}, t.high * (Magnitude(q) * 0x1.3p-50 + 0x1p-76), steps >> 8};
}

// ---- log(v), fast ------------------------------------------------------------------------

// log(v) + extra * ln2 as an unnormalised sum high + low, for a finite v = high + low >= 2^-1021
// (|low| at most an ulp of high; kLowPart false for a v that is a double, low 0), within 2^-66
// absolutely: z to 2^-104 of it; log(1 + z) to h^8 in double (h = z.high, |h| <= 2^-8 + 2^-20:
// the largest term, h^2/2 <= 2^-17, within 3 * 2^-70 (h^2, the sum with -1/2 and the product
// rounded), the first left out below 2^-75); z.low (below 2^-51.9, or 2^-61 for a double v)
// over 1 + h taken as z.low (1 - h), within 2^-67.9 (2^-77); the table's values to 2^-97 and
// k ln2's to 2^-87; the low sum's three roundings below 2^-70 each: 2^-66.6 in all. The head's
// sum with h is exact as a fast sum: k ln2 - log(r) is 0 (k = j = 0, or k = -1 and r = 1/2) or
// larger than |h| in magnitude: at least log(1 + 1/128) - 2^-42 for k = 0, log(256/255) - 2^-42
// > 2^-8 + 2^-20 for k = -1 (at j = 127, the nearest to 0), and about ln2 or more for any other k.
template <bool kLowPart>
[[gnu::always_inline]] inline DoubleDouble LogOfParts(DoubleDouble v, int extra) {
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u);
  const LogRow& row = kLogTable[((bits >> 44 & 0xFF) + 1) >> 1];  // m's nearest j/128
  const double r = row.reciprocal;
  // m as a head of 32 bits, m rounded to a multiple of 2^-31 by the shift (its sum with the
  // shift, in [2^21, 2^22), has that ulp), and the rest, below 2^-32 and a multiple of 2^-52:
  // two steps where Veltkamp's split takes three.
  constexpr double kHeadShift = 0x1.8p21;
  const double mHead = (m + kHeadShift) - kHeadShift;
  const DoubleDouble mParts = {mHead, m - mHead};
  // z = m r - 1 + (low / 2^k) r: the first product and difference are exact (a multiple of
  // 2^-52), and so is the second product (below 2^-32, a multiple of 2^-73); when it is the
  // larger, their sum is exact, so the fast sum is exact either way.
  DoubleDouble z = FastTwoSum(mParts.high * r - 1.0, mParts.low * r);
  if constexpr (kLowPart) {
    z.low += v.low * PowerOfTwo(-exponent) * r;  // 0 for v.high >= 2^1023, when low is 0
  }

  const double h = z.high;
  const double h2 = h * h;
  const double poly = h2 * (-0.5 + h * ((1.0 / 3 - h * (1.0 / 4)) + h2 * (1.0 / 5 - h * (1.0 / 6)) +
                                        h2 * h2 * (1.0 / 7 - h * (1.0 / 8))));

  const int k = exponent + extra;
  const double head = k * kLn2.high + row.minusLog.high;  // exact
  const DoubleDouble sum = FastTwoSum(head, h);
  const double low = sum.low + (k * kLn2.mid + row.minusLog.mid) + (poly + z.low * (1.0 - h));
  return {sum.high, low};
}

[[gnu::always_inline]] inline DoubleDouble Log(DoubleDouble v, int extra = 0) {
  return LogOfParts<true>(v, extra);
}

// The same for a double v.
[[gnu::always_inline]] inline DoubleDouble Log(double v, int extra = 0) {
  return LogOfParts<false>({v, 0.0}, extra);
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
