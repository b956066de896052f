// The hyperbolic kernels, for magnitudes past the edges the methods settle (numeric.cpp): a fast
// path per function, inline, that gives its result as a head and a rest with its error bound to
// the rounding test, and an accurate path (numeric_hyperbolic.cpp) for the arguments the test
// cannot decide. Where plain double is close enough most of the time (the series, the sums of
// exponentials, acosh near 1) the fast path tries it first and takes its exact-product steps
// only where that test fails. Each bound is written beside its code with the argument for it;
// each adds 2^-100 relative to spare for the test itself (RoundedIfClear).
#pragma once

#include <cmath>

#include "methods/numeric_double_double.h"
#include "methods/numeric_exp_log.h"

namespace korrin::numeric {

// Below this magnitude cosh rounds to 1, sinh and asinh to x: x^2/6 + x^4/120 < 2^-54.5, less
// than half an ulp of x relative (2^-54 at the least), and cosh - 1 < 2^-53 - 2^-105.
constexpr double kSmallArgument = 0x1p-26;
// Below this magnitude tanh and atanh round to x: x^2/3 < 2^-600.
constexpr double kTinyCubeArgument = 0x1p-300;
// Below this magnitude cosh, sinh, tanh and atanh are their Taylor series.
constexpr double kSeriesArgument = 0x1p-3;
// Below this magnitude the series past the leading term (x or 1) is evaluated in plain double:
// it is below 2^-12.5 of the result, so its rounding errors, a few times 2^-53 of it, come to
// less than 2^-63 of the result, and the rounding test rarely fails (about once in 2^11
// arguments at worst, next to 2^-6; four times less with every binade below).
constexpr double kPlainSeriesArgument = 0x1p-6;
// Below this magnitude asinh is its series.
constexpr double kInverseSeriesArgument = 0x1p-4;
// Below this magnitude e^-x counts beside e^x in cosh and sinh: from it on it is below 2^-115
// of it, within the bound.
constexpr double kNegligibleReciprocal = 40.0;
// Below this distance from 1, acosh(1 + t) is sqrt(2t) times a series in t.
constexpr double kNearOne = 0x1p-4;
// Below this distance from 1 that series past its 1 is evaluated in plain double: below 2^-15.5
// of the result, its few roundings of 2^-53 come to less than 2^-65 of it.
constexpr double kPlainNearOne = 0x1p-12;
// From this argument on acosh(x) and asinh(x) are log(2x) plus a series in 1/x^2.
constexpr double kFarther = 16.0;
// From this argument on that series is short and its sum with the log's low part in plain double.
constexpr double kFartherStill = 256.0;
// From this argument on acosh(x) and asinh(x) are log(2x) to within 2^-66, absolutely.
constexpr double kLargeArgument = 0x1p32;

// The fast log's 2^-66 (numeric_exp_log.h), with 2^-72.6 of room for its argument's error (at
// most 2^-76.9 relative, which moves the log by as much), the rounding test's 2^-100 of a
// result below 2^5 (the three logs that take it stay below 23), and its roundings of low -+
// error, as it takes the log's sum unnormalised (RoundedIfClearUnnormalised): the low part is
// below 2^-16.8 (sum.low below an ulp, the table's and k ln2's rests below 2^-37, the
// polynomial's h^2/2 below 2^-16.99; atanh's half the sum of two), so 2^-69.8 each.
constexpr double kLogErrorWithSpare = 0x1.19p-66;

// ---- Series in x^2 -----------------------------------------------------------------------

// x + x y (c3 + c5 y + c7 y^2 + c9 y^3 + c11 y^4) rounded, for x below kPlainSeriesArgument
// (the sum t past x below 2^-12 x, of c3's sign), in plain double: the polynomial within 2.5 *
// 2^-53 of its value (c3 rounded, and the two sums of values near c3), x^2 and the two
// products rounded: t within 5.6 * 2^-53 of its exact value, relative; the terms left out
// below 2^-62 of t (leftOut, their bound relative to x, says it for each series: 2^-62 x^2 /
// |c3| < 2^-75 x); the rounding test's own roundings below 2^-53 (|t| + error), as the sum's low
// part is below |t|. In all below 6.75 * 2^-53 |t|, taken from x y |c3| so that the bound is
// ready before t: |t| is below 1.0002 x y |c3| for these series (c5 y, below 2^-12 |c5|, is at
// most 3/5 of 2^-12 |c3| where it has c3's sign), and 0x1.b1p-51 is 1.0023 times 6.75 * 2^-53.
// The test takes x + t as it stands (its roundings are those counted). A series may stop at c9 (c11
// zero, one product and one sum fewer, the same 2.5 * 2^-53 for its polynomial): its terms left out
// are then too large to pass unseen and are bounded over x y instead (leftOutOverXY), added to the
// bound.
struct OddSeriesTerms {
  double c3, c5, c7, c9, c11;
  int leftOut;                 // the terms left out are below 2^-leftOut of x
  double leftOutOverXY = 0.0;  // or, c11 zero, below leftOutOverXY x y
};

template <const OddSeriesTerms& kTerms>
[[gnu::always_inline]] inline Rounding PlainOddSeries(double x) {
  static_assert(kTerms.c11 == 0.0 ? kTerms.leftOutOverXY > 0.0 : kTerms.leftOut >= 75,
                "the terms left out must be below 2^-62 of the first, or bounded");
  const double y = x * x, y2 = y * y, xy = x * y;
  double t;
  if constexpr (kTerms.c11 == 0.0) {
    t = xy * ((kTerms.c3 + y * kTerms.c5) + y2 * (kTerms.c7 + y * kTerms.c9));
  } else {
    t = xy * ((kTerms.c3 + y * kTerms.c5) + y2 * ((kTerms.c7 + y * kTerms.c9) + y2 * kTerms.c11));
  }
  constexpr double kBound =
      (kTerms.c3 > 0 ? kTerms.c3 : -kTerms.c3) * 0x1.b1p-51 + kTerms.leftOutOverXY;
  return RoundedIfClearUnnormalised({x, t}, xy * kBound);
}

// x + c x^3 + x^5 (higher) as a double-double, for x below 2^-3 and |c| of 1/6 or 1/3, written
// c1 + c2 with c1 of 4 or 5 bits (21/128, 21/64, -11/32) and c2 small (c/64, or 1/96 for -1/3,
// of the sign of the next term): x^3 = P + Q with P the cube of x's 16-bit head (48 bits, and
// P c1 of at most 53: both exact) and |Q| <= 2^-14 x^3. What is rounded is the rest P c2 + Q c
// + higher: P c2 within 1.5 * 2^-53 of its value; Q c, below 2^-10 of P c2, within 5 * 2^-53 of
// its own; higher within 7.5 * 2^-53 of its own (x^2 and its square, the products, the
// polynomial's coefficients and sums); then the rest's two sums and the final sum's low part,
// each within 2^-53 of a value below |P c2| + |higher| (1.001 times). In all, within 3.6 *
// 2^-53 |P c2| + 10.5 * 2^-53 |higher|, below the bound's 5 * 2^-53 (|P c2| + 2 |higher|) as
// |higher| <= 0.7 |P c2| for these series.
struct CubeSeries {
  DoubleDouble value;
  double error;
};

// c = lead + rest, and c itself (cube).
struct CubeTerms {
  double lead, rest, cube;
};

template <const CubeTerms& kTerms>
CubeSeries OddSeries(double x, double higher) {
  constexpr double kLead = kTerms.lead, kRest = kTerms.rest, kCube = kTerms.cube;
  const DoubleDouble parts = Split<37>(x);  // 16 bits and the rest
  const double xh = parts.high, xl = parts.low;
  const double square = xh * xh;  // exact
  const double p = square * xh;   // exact
  const double q = xl * (3.0 * square + xl * (3.0 * xh + xl));
  const double rest = p * kRest + (q * kCube + higher);
  const DoubleDouble sum = FastTwoSum(x, p * kLead);
  return {{sum.high, sum.low + rest},
          (Magnitude(p * kRest) + 2.0 * Magnitude(higher)) * 0x1.4p-51 + x * 0x1p-100};
}

// x + c x^3 + higher rounded, for x below kSeriesArgument, the terms left out below
// `truncation`: first in plain double, x x^2 c + higher (x x^2 c within 3.5 * 2^-53 of c x^3:
// x^2, the products and c rounded; higher within 7.5 * 2^-53 of its own; their sum within
// 2^-53 of a value below |c x^3| + |higher|: within 4.5 * 2^-53 |c x^3| + 8.5 * 2^-53 |higher|,
// below the bound's 5 * 2^-53 (|c x^3| + 2 |higher|)), and where its test fails as a
// double-double (OddSeries).
template <const CubeTerms& kTerms>
[[gnu::always_inline]] inline Rounding CubeSeriesRounded(double x, double higher,
                                                         double truncation) {
  const double cube = x * (x * x) * kTerms.cube;
  const Rounding quick =
      RoundedIfClear({x, cube + higher}, (Magnitude(cube) + 2.0 * Magnitude(higher)) * 0x1.4p-51 +
                                             truncation + x * 0x1p-100);
  if (quick.decided) return quick;
  const CubeSeries s = OddSeries<kTerms>(x, higher);
  return RoundedIfClear(s.value, s.error + truncation);
}

// x + c x^3 + x^5 past rounded, past = higher / x^5 (the series past c x^3 over x^5, in y =
// x^2), for x below kSeriesArgument with |y past| <= 2^-6.5 |c|. First in plain double with
// `past` and its terms left out below `quickTruncation` x, t = x y c + (x y y) past, its first
// term the larger: within 5.2 * 2^-53 of its value, relative (y, x y, c and their product
// rounded, and the sum; the second term, below 2^-6.5 of the first, within 9.5 * 2^-53 of its
// own, x y y and the product with past rounded besides past's own error); the rounding test's
// own roundings below 2^-53 (|t| + error), as it takes x + t unnormalised: 6.2 * 2^-53 |t| in
// all, and |t| <= 1.0112 |c| x y, so within the bound's 6.5 * 2^-53 |c| x y (rounded, a few
// 2^-53 of it). That bound is taken from x y rather than t, so that the test need not wait
// for the polynomial; the terms left out and the test's 2^-100 are one product of x, their
// factor a constant (rounded, 2^-53 of it, far inside the 2^-100). Where it fails, as a
// double-double (OddSeries, higher = x y^2 times fullPast(), the series with its terms left out
// below `truncation`).
template <const CubeTerms& kTerms, class FullPast>
[[gnu::always_inline]] inline Rounding CubeSeriesFromPast(double x, double y, double past,
                                                          double quickTruncation, FullPast fullPast,
                                                          double truncation) {
  constexpr double kBound = (kTerms.cube > 0 ? kTerms.cube : -kTerms.cube) * 0x1.ap-51;
  const double xy = x * y;
  const double t = xy * kTerms.cube + (xy * y) * past;
  const Rounding quick =
      RoundedIfClearUnnormalised({x, t}, xy * kBound + x * (quickTruncation + 0x1p-100));
  if (quick.decided) return quick;
  const CubeSeries s = OddSeries<kTerms>(x, x * (y * y) * fullPast());
  return RoundedIfClear(s.value, s.error + truncation);
}

// ---- Sums of exponentials ----------------------------------------------------------------

// A first attempt at (e^x + sign e^-x) / 2 for 1/8 <= x < 40, in plain double on the finer
// table (QuickExpFromReduction): most arguments end here, the rest go on to HalfSumOfExps. Each
// exponential is 2^k (T.high + low), low within 6.03 * 2^-53 T.high |r| + 2^-76.8 T; the heads'
// sum exact (e^-x the smaller), the lows' two sums within 2 * 2^-53 of |low+| + |low-| (and
// the heads' rest, 2^-106 of them), and the test takes the sum unnormalised: its roundings of
// the low part -+ the bound, 2^-53 of a value below |low+| + |low-| + 2^-53 heads. With |low|
// <= 1.0016 T.high |r| + 2^-53 T and H = 2^k+ T+.high + 2^k- T-.high, the heads' magnitudes:
// within H (9.04 * 2^-53 |r| + 2^-76.6).
[[gnu::always_inline]] inline Rounding QuickHalfSumOfExps(double x, double sign) {
  const QuickReduction e = QuickReducedForExp(x);
  const QuickExp plus = QuickExpFromReduction(e, 1.0), minus = QuickExpFromReduction(e, -1.0);
  const double up = PowerOfTwo(plus.exponent - 1);
  const double down = sign * PowerOfTwo(minus.exponent - 1);
  const double headPlus = up * plus.high, headMinus = down * minus.high;
  const DoubleDouble heads = FastTwoSum(headPlus, headMinus);
  const double error = (headPlus + Magnitude(headMinus)) * (e.size * 0x1.24p-50 + 0x1p-76);
  return RoundedIfClearUnnormalised({heads.high, heads.low + (up * plus.low + down * minus.low)},
                                    error);
}

// value * 2^(exponent - 1) for e^x / 2, x from 40 to below 711 (exponent from 57 to 1025, value
// below 4): 2 value exactly, then one power of two, 2^(exponent - 2) <= 2^1023. Past the
// largest double the product is the infinity, as the rounded value times 2^(exponent - 1) is.
[[gnu::always_inline]] inline double HalvedAndScaled(double value, int exponent) {
  return 2.0 * value * PowerOfTwo(exponent - 2);
}

// Likewise e^x / 2 for x from 40 on, tested before scaling (the infinity past the largest): low
// within 6.03 * 2^-53 size + 2^-76.8 T (T < 2), and the test's roundings of low -+ the bound, as
// it takes the sum unnormalised, within 2^-53 (1.0016 size + 2^-52 T): 7.04 * 2^-53 size +
// 2^-75.
[[gnu::always_inline]] inline Rounding QuickHalfExp(double x) {
  const QuickExp e = QuickExpFromReduction(QuickReducedForExp(x), 1.0);
  const Rounding r = RoundedIfClearUnnormalised({e.high, e.low}, e.size * 0x1.c8p-51 + 0x1p-75);
  return {HalvedAndScaled(r.value, e.exponent), r.decided};
}

// (e^x + sign e^-x) / 2 for 1/8 <= x < 40: both from one reduction, each within its error
// (numeric_exp_log.h), on their own scales; the heads' sum exact (e^-x the smaller), the lows'
// sums within 2^-104 of the result (they are below its ulp), and the errors summed, so the
// bound holds through the cancellation of sinh (the sum is above 1/8 of the heads).
[[gnu::always_inline]] inline Rounding HalfSumOfExps(double x, double sign) {
  const ExpReduction e = ReducedForExp(x);
  const ScaledExp plus = ExpFromReduction(e, 1.0), minus = ExpFromReduction(e, -1.0);
  const double up = PowerOfTwo(plus.exponent - 1), down = sign * PowerOfTwo(minus.exponent - 1);
  const DoubleDouble heads = FastTwoSum(up * plus.value.high, down * minus.value.high);
  const double lows = up * plus.value.low + down * minus.value.low;
  return RoundedIfClear({heads.high, heads.low + lows},
                        up * plus.error + Magnitude(down) * minus.error + heads.high * 0x1p-100);
}

// e^x / 2 for x from 40 on (e^-x is below 2^-115 of it), tested before scaling: the infinity
// past the largest.
[[gnu::always_inline]] inline Rounding HalfExp(double x) {
  const ScaledExp e = ExpFromReduction(ReducedForExp(x), 1.0);
  const Rounding r = RoundedIfClear(e.value, e.error);
  return {HalvedAndScaled(r.value, e.exponent), r.decided};
}

// ---- The fast paths: magnitudes from kSmallArgument on -----------------------------------

// x up to 711 (rounds to +infinity past about 710.476).
[[gnu::always_inline]] inline Rounding FastCosH(double x) {
  if (x < kPlainSeriesArgument) {
    // 1 + y (1/2 + y/24 + y^2/720 + y^3/8!) in plain double, y = x^2: the sum past 1 within
    // 4.01 * 2^-53 of it (y's rounding, the polynomial's two sums of values near 1/2, and the
    // product); the terms left out, from x^10/10!, below 2^-68 of it; the rounding test's own
    // roundings of the sum past 1 -+ the bound, taken unnormalised, 2^-53 (1 + 2^-50) of it:
    // 5.25 * 2^-53 in the bound.
    const double y = x * x;
    const double rest = y * ((0.5 + y * (1.0 / 24)) + y * y * (1.0 / 720 + y * (1.0 / 40320)));
    return RoundedIfClearUnnormalised({1.0, rest}, rest * 0x1.5p-51);
  }
  if (x < kSeriesArgument) {
    // First as below 2^-6, in plain double, with y^5/10! and y^6/12! added (y = x^2 up to
    // 2^-6): the sum past 1 within 4.03 * 2^-53 of it (y's rounding, the polynomial's two sums
    // of values near 1/2, and the product; the smaller terms' roundings below 2^-9 of that);
    // the term left out, x^14/14!, below 2^-71 of it; the test's own roundings (unnormalised)
    // below 2^-53 (1 + 2^-50) of it: 5.25 * 2^-53 in the bound. Most arguments end here; where the
    // test fails (about once in 2^4.6 arguments at worst, next to 2^-3, four times less with every
    // binade below), the double-double below.
    const double y = x * x, y2 = y * y;
    const double past =
        y * ((0.5 + y * (1.0 / 24)) +
             y2 * ((1.0 / 720 + y * (1.0 / 40320)) + y2 * (1.0 / 3628800 + y * (1.0 / 479001600))));
    const Rounding quick = RoundedIfClearUnnormalised({1.0, past}, past * 0x1.5p-51);
    if (quick.decided) return quick;
    // 1 + x^2/2 + x^4 (1/4! + ... + x^8/12!): x^2/2 = xh^2/2 + xl (x + xh)/2 for x's 26-bit
    // halves, the first exact and its sum with 1 too, the second (below 2^-26 x^2) within 2^-77
    // x^2; the rest (<= 2^-16.5) within 5 * 2^-53 of it, and the two sums of the low parts
    // within 2^-53 of it each: within 2^-49 of it in all. The term left out (x^14/14!) is
    // below 2^-61 of the rest.
    const DoubleDouble halves = Split<27>(x);
    const double half = 0.5 * halves.high * halves.high;  // exact
    const double halfRest = 0.5 * halves.low * (x + halves.high);
    const double rest = y2 * ((1.0 / 24 + y * (1.0 / 720)) +
                              y2 * ((1.0 / 40320 + y * (1.0 / 3628800)) + y2 * (1.0 / 479001600)));
    const DoubleDouble one = FastTwoSum(1.0, half);
    return RoundedIfClear({one.high, one.low + (halfRest + rest)}, rest * 0x1p-49 + 0x1p-76);
  }
  if (x < kNegligibleReciprocal) {
    const Rounding quick = QuickHalfSumOfExps(x, 1.0);
    return quick.decided ? quick : HalfSumOfExps(x, 1.0);
  }
  const Rounding quick = QuickHalfExp(x);
  return quick.decided ? quick : HalfExp(x);
}

// The series of FastSinH, as its branches below say.
inline constexpr OddSeriesTerms kSinHSeries{1.0 / 6,      1.0 / 120,      1.0 / 5040,
                                            1.0 / 362880, 1.0 / 39916800, 104};
inline constexpr CubeTerms kSinHCube{21.0 / 128, 1.0 / 384, 1.0 / 6};

// x up to 711.
[[gnu::always_inline]] inline Rounding FastSinH(double x) {
  if (x < kPlainSeriesArgument) {
    // x + x^3/3! + ... + x^11/11!: the first term left out, x^13/13!, is below 2^-104 of x.
    return PlainOddSeries<kSinHSeries>(x);
  }
  if (x < kSeriesArgument) {
    // x + x^3/6 + x^5 (1/5! + ... + x^6/11!): the first term left out, x^13/13!, below
    // 2^-68.5 of x.
    const double y = x * x;
    const double higher =
        x * y * y * (1.0 / 120 + y * (1.0 / 5040 + y * (1.0 / 362880 + y * (1.0 / 39916800))));
    return CubeSeriesRounded<kSinHCube>(x, higher, x * 0x1p-68);
  }
  if (x < kNegligibleReciprocal) {
    const Rounding quick = QuickHalfSumOfExps(x, -1.0);
    return quick.decided ? quick : HalfSumOfExps(x, -1.0);
  }
  const Rounding quick = QuickHalfExp(x);
  return quick.decided ? quick : HalfExp(x);
}

// 1 - q with q = 2 / (E + 1), for E = e^2x = high + low (normalised) with 1/4 <= 2x < 44
// within `relativeError` of its value: D = E + 1 as a sum (E above 1), q's head a rounded
// quotient and its rest the remainder 2 - q D (q D.high exact as a product, its difference
// from 2 exact) times about 1/D (q/2, to 2^-52), so q within 2^-103 of 2/D; 1 - q's head exact
// (q <= 0.88). E's error moves q by q relativeError E / (E + 1) at most; the rest, with the
// sums' roundings, below 2^-101 of the result (at least 0.12). The test takes 1 - q unnormalised:
// its roundings of the low part (below 2^-51.5) -+ the bound, 2^-104.5 more.
[[gnu::always_inline]] inline Rounding TanHFromExp(double high, double low, double relativeError) {
  const DoubleDouble d = FastTwoSum(high, 1.0);
  const double dLow = d.low + low;
  const double q = 2.0 / d.high;
  const DoubleDouble product = TwoProduct(q, d.high);
  const double qLow = (((2.0 - product.high) - product.low) - q * dLow) * (0.5 * q);
  const DoubleDouble t = FastTwoSum(1.0, -q);
  return RoundedIfClearUnnormalised({t.high, t.low - qLow}, q * relativeError + 0x1.2p-101);
}

// The series of FastTanH, as its branches below say.
inline constexpr OddSeriesTerms kTanHSeries{-1.0 / 3,    2.0 / 15,         -17.0 / 315,
                                            62.0 / 2835, -1382.0 / 155925, 80};
inline constexpr CubeTerms kTanHCube{-11.0 / 32, 1.0 / 96, -1.0 / 3};

// x from kTinyCubeArgument up to 22.
[[gnu::always_inline]] inline Rounding FastTanH(double x) {
  if (x < kPlainSeriesArgument) {
    // x - x^3/3 + 2x^5/15 - 17x^7/315 + 62x^9/2835 - 1382x^11/155925: the first term left out
    // is below 2^-80 of x.
    return PlainOddSeries<kTanHSeries>(x);
  }
  if (x < kSeriesArgument) {
    // x - x^3/3 + 2x^5/15 - ... - 443861162x^19/1856156927625: the first term left out is
    // below 2^-73 of x.
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double higher =
        x * y2 *
        (((2.0 / 15 + y * (-17.0 / 315)) + y2 * (62.0 / 2835 + y * (-1382.0 / 155925))) +
         y4 * ((21844.0 / 6081075 + y * (-929569.0 / 638512875)) +
               y2 * (6404582.0 / 10854718875 + y * (-443861162.0 / 1856156927625))));
    return CubeSeriesRounded<kTanHCube>(x, higher, x * 0x1p-72);
  }
  // From 1/2 on, first with e^2x in plain double (QuickExpFromReduction: T.high + low, low
  // within 6.03 * 2^-53 T.high |r| + 2^-76.8 T, relative to e^2x >= 0.9986 T: 6.04 * 2^-53 |r| +
  // 2^-76.7); where its test fails, and below 1/2, with the exact-product e^2x (relative error
  // e.error / v, v >= 0.9986 T.high).
  if (x >= 0.5) {
    const QuickReduction reduction = QuickReducedForExp(2.0 * x);
    const QuickExp e = QuickExpFromReduction(reduction, 1.0);
    const DoubleDouble v = FastTwoSum(e.high, e.low);
    const double scale = PowerOfTwo(e.exponent);
    const Rounding quick =
        TanHFromExp(scale * v.high, scale * v.low, reduction.size * 0x1.88p-51 + 0x1p-76);
    if (quick.decided) return quick;
  }
  const ScaledExp e = ExpFromReduction(ReducedForExp(2.0 * x), 1.0);
  const double scale = PowerOfTwo(e.exponent);
  return TanHFromExp(scale * e.value.high, scale * e.value.low, e.error * 1.0015);
}

// sqrt(v) for a normal v as the rounded root s and its rest (v - s^2) / 2s: s split into 26-bit
// halves, v - sh^2 exact (Sterbenz), the cross terms sl (s + sh), below 2^-26 v, within 2^-52
// of their value, and the product by 1/(2s) within 2^-52 of the rest (below 2^-53 s): in all
// within 2^-78 s of the root.
[[gnu::always_inline]] inline DoubleDouble RootWithRest(double v) {
  const double root = std::sqrt(v);
  const DoubleDouble halves = Split<27>(root);
  const double residual = (v - halves.high * halves.high) - halves.low * (root + halves.high);
  return {root, residual * (0.5 / root)};
}

// log(x + sqrt(w + wLow)) for w + wLow within 2^-77 of x^2 -+ 1 (1/256 < w, wLow within an
// ulp or two of w): the root's rest from its halves as in RootWithRest, within 2^-78 of the
// root, so the log's argument within 2^-76.9 and the log within 2^-76.9 of the fast log's,
// inside kLogErrorWithSpare's room. x + root is exact as a fast sum, the larger first: the root
// for x^2 + 1 (kRootLarger), x for x^2 - 1.
template <bool kRootLarger>
[[gnu::always_inline]] inline DoubleDouble LogOfSumWithRoot(double x, double w, double wLow) {
  const double root = std::sqrt(w);
  const DoubleDouble halves = Split<27>(root);
  const double residual =
      ((w - halves.high * halves.high) - halves.low * (root + halves.high)) + wLow;
  const DoubleDouble sum = kRootLarger ? FastTwoSum(root, x) : FastTwoSum(x, root);
  return Log({sum.high, sum.low + residual * (0.5 / root)});
}

// log(2x) - (w/4 + 3w^2/32 + 5w^3/96 + ...) with w = -sign / x^2, for 16 <= x < 2^32: acosh
// (sign -1, w = 1/x^2) and asinh (sign +1, the signs alternating), as log(2x) + q - w^2 S with
// q = -w/4 and S = 3/32 + 5w/96 + .... w is within 2 * 2^-53 of its value (the square and the
// quotient), so q, exact from it, within 2^-54 |w|; w^2 S (below 2^-8.6 |w|) within 9 * 2^-53
// of its own, below 2^-61.4 |w|. Below 2^8 (|w| <= 2^-8): S to w^6 (the next term below
// 2^-78), q's sum with the log's head exact (the log is above 3.4), the lows' two sums below
// 2^-16.4, within 2^-70 each. From 2^8 on (|w| <= 2^-16): S to w^2 (the next term below
// 2^-85), q and w^2 S summed into the log's low part (below 2^-16.3), within 2^-70 each. The
// test takes the sum unnormalised, its low part below 2^-16.3 either way: its roundings of low
// -+ error within 2^-69.2. In all the log's 2^-66, 2^-68.9 and 2^-53.97 |w|, in the bound's
// 0x1.5p-66 and 0x1.2p-54 |w|. q leads the series's error: taken apart, exact, it is a quarter
// of what w times the whole series would have been.
[[gnu::always_inline]] inline Rounding LogOfTwicePlusSeries(double x, double sign) {
  const DoubleDouble twice = Log(x, 1);
  const double w = -sign / (x * x);
  const double w2 = w * w;
  const double q = -0.25 * w;  // exact
  const double error = 0x1.5p-66 + Magnitude(w) * 0x1.2p-54;
  if (x >= kFartherStill) {
    const double rest = w2 * (3.0 / 32 + w * (5.0 / 96 + w * (35.0 / 1024)));
    return RoundedIfClearUnnormalised({twice.high, (twice.low + q) - rest}, error);
  }
  const double w4 = w2 * w2;
  const double rest = w2 * ((3.0 / 32 + w * (5.0 / 96)) +
                            (w2 * (35.0 / 1024 + w * (63.0 / 2560)) +
                             w4 * ((77.0 / 4096 + w * (429.0 / 28672)) + w2 * (6435.0 / 524288))));
  const DoubleDouble sum = FastTwoSum(twice.high, q);
  return RoundedIfClearUnnormalised({sum.high, sum.low + (twice.low - rest)}, error);
}

// log(2x), for x >= 2^32: the log's 2^-66 and the 1/(4x^2) <= 2^-66 left out.
inline Rounding LogOfTwice(double x) {
  const DoubleDouble twice = Log(x, 1);
  return RoundedIfClear(twice, 0x1p-65 + twice.high * 0x1p-100);
}

// log(x + sqrt((x + 1) (x - 1))) for 1 + 2^-4 <= x < 2^32: the bits of x - 1 are kept (it is
// exact), the product exact. The result is above 0.35: the log's 2^-66 and its argument's
// 2^-77.
[[gnu::always_inline]] inline Rounding ACosHFromRoot(double x) {
  const double t = x - 1.0;
  const DoubleDouble xPlusOne = TwoSum(x, 1.0);
  const DoubleDouble product = TwoProduct(xPlusOne.high, t);
  const DoubleDouble r = LogOfSumWithRoot<false>(x, product.high, product.low + xPlusOne.low * t);
  return RoundedIfClearUnnormalised(r, kLogErrorWithSpare);
}

// log(x + sqrt(x^2 + 1)) for 2^-4 <= x < 2^32, x^2 exactly as a product and its error (the
// product's head first, so that the root need not wait for the error): the log's 2^-66 and its
// argument's 2^-76.9.
[[gnu::always_inline]] inline Rounding ASinHFromRoot(double x) {
  const DoubleDouble square = TwoProduct(x, x);
  const DoubleDouble w = TwoSum(square.high, 1.0);
  const DoubleDouble r = LogOfSumWithRoot<true>(x, w.high, w.low + square.low);
  return RoundedIfClearUnnormalised(r, kLogErrorWithSpare);
}

// 5.75 * 2^-53 / 12, rounded up: acosh's bound near 1 on |tail| <= root t / 12.
constexpr double kTwelfthOfBound = 0x1.ecp-55;

// x > 1, finite.
[[gnu::always_inline]] inline Rounding FastACosH(double x) {
  if (x >= kLargeArgument) return LogOfTwice(x);
  if (x >= kFarther) return LogOfTwicePlusSeries(x, -1.0);
  const double t = x - 1.0;  // exact
  if (t < kPlainNearOne) {
    // sqrt(2t) (1 - t/12 + 3t^2/160 - 5t^3/896 + 35t^4/18432 - 63t^5/90112), the next term
    // below 2^-83 of the result: the root within 2^-78 (RootWithRest), and the series past 1
    // times it, about root t/12, within 4.5 * 2^-53 of it (-1/12 rounded, the sum, the products
    // by t and the root, and its sum with the root's rest). The test takes the sum
    // unnormalised, its roundings of the low part -+ error within 2^-53 (|tail| + 2^-52 root):
    // 5.5 * 2^-53 |tail| in all, below the bound's 5.75 * 2^-53 root t / 12 (|tail| <= root t /
    // 12, the series past 1 alternating and falling), taken from the root and t alone.
    const DoubleDouble root = RootWithRest(2.0 * t);
    const double t2 = t * t;
    const double tail = root.high * t *
                        ((-1.0 / 12 + t * (3.0 / 160)) +
                         t2 * ((-5.0 / 896 + t * (35.0 / 18432)) + t2 * (-63.0 / 90112)));
    return RoundedIfClearUnnormalised({root.high, root.low + tail},
                                      root.high * (t * kTwelfthOfBound + 0x1.1p-78));
  }
  if (t < kNearOne) {
    // sqrt(2t) (1 - t/12 + 3t^2/160 - ...), the series to t^11 (the next term, C(24,12) t^12 /
    // (2^36 25), below 2^-59 t^2), the root within 2^-78 (RootWithRest). First in plain double, as
    // below 2^-12: the series past 1 times the root within 4.6 * 2^-53 of it (the t^2 terms, below
    // 2^-5.7 of it, within 3 * 2^-53 of their own). Where the test fails: t/12 and its product with
    // the root to 2^-104; the rest (t^2 terms) within 2^-50 of it, and the low sum's roundings:
    // within 2^-54 t^2 of the root. The first test takes its sum unnormalised, as below 2^-12
    // (4.6 * 2^-53 and 2^-53 for its roundings, within the bound's 5.75 * 2^-53).
    const DoubleDouble rootParts = RootWithRest(2.0 * t);
    const double root = rootParts.high, rootLow = rootParts.low;
    const double t2 = t * t, t4 = t2 * t2;
    const double rest =
        t2 * (((3.0 / 160 + t * (-5.0 / 896)) + t2 * (35.0 / 18432 + t * (-63.0 / 90112))) +
              t4 * ((231.0 / 851968 + t * (-143.0 / 1310720)) +
                    t2 * (6435.0 / 142606336 + t * (-12155.0 / 637534208))) +
              t4 * t4 * (46189.0 / 5637144576 + t * (-88179.0 / 24696061952)));
    const double leftOut = root * (t2 * 0x1p-59 + 0x1.1p-78);
    const double tail = root * (t * (-1.0 / 12) + rest);
    const Rounding quick = RoundedIfClearUnnormalised(
        {root, rootLow + tail}, root * (t * kTwelfthOfBound + (t2 * 0x1p-59 + 0x1.1p-78)));
    if (quick.decided) return {quick.value, true};  // a new pair: kept in registers
    const DoubleDouble twelfth = TwoProduct(t, -0x1.5555555555555p-4);  // -1/12 rounded
    const double twelfthLow = twelfth.low - t * 0x1.5555555555555p-58;  // and its rest
    const DoubleDouble lead = TwoProduct(root, twelfth.high);
    const DoubleDouble sum = FastTwoSum(root, lead.high);
    const double low =
        sum.low + (lead.low + (root * (twelfthLow + rest) + rootLow * (1.0 + twelfth.high)));
    return RoundedIfClear({sum.high, low}, root * t2 * 0x1p-54 + leftOut);
  }
  return ACosHFromRoot(x);
}

// The series of FastASinH, as its branches below say.
inline constexpr OddSeriesTerms kASinHSeries{-1.0 / 6,    3.0 / 40,     -5.0 / 112,
                                             35.0 / 1152, -63.0 / 2816, 77};
inline constexpr CubeTerms kASinHCube{-21.0 / 128, -1.0 / 384, -1.0 / 6};

// x from kSmallArgument on, finite.
[[gnu::always_inline]] inline Rounding FastASinH(double x) {
  if (x < kPlainSeriesArgument) {
    // x - x^3/6 + 3x^5/40 - 5x^7/112 + 35x^9/1152 - 63x^11/2816: the first term left out is
    // below 2^-77 of x.
    return PlainOddSeries<kASinHSeries>(x);
  }
  if (x < kInverseSeriesArgument) {
    // x - x^3/6 + 3x^5/40 - ... - 143x^15/10240: the first term left out, 6435x^17/557056,
    // below 2^-70.4 of x.
    const double y = x * x, y2 = y * y;
    const double past = (3.0 / 40 + y * (-5.0 / 112)) + y2 * (35.0 / 1152 + y * (-63.0 / 2816)) +
                        y2 * y2 * (231.0 / 13312 + y * (-143.0 / 10240));
    return CubeSeriesFromPast<kASinHCube>(
        x, y, past, 0x1p-70, [past] { return past; }, x * 0x1p-70);
  }
  if (x >= kLargeArgument) return LogOfTwice(x);
  if (x >= kFarther) return LogOfTwicePlusSeries(x, 1.0);
  return ASinHFromRoot(x);
}

// The series of FastATanH, as its branches below say.
inline constexpr OddSeriesTerms kATanHSeries{1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 0.0, 0, 0x1.8p-52};
inline constexpr CubeTerms kATanHCube{21.0 / 64, 1.0 / 192, 1.0 / 3};

// x from kTinyCubeArgument to below 1.
[[gnu::always_inline]] inline Rounding FastATanH(double x) {
  if (x < kPlainSeriesArgument) {
    // x + x^3/3 + x^5/5 + x^7/7 + x^9/9: the terms left out, x y (y^4/11 + y^5/13 + ...) with
    // y = x^2 below 2^-12, are below x y 2^-48 / (11 (1 - y)) < 0x1.8p-52 x y. In the bound
    // they make the test fail 2.3 times as often (about one argument in 2^8.6 right below 2^-6,
    // four times less with every binade below), a cost below that of the product and sum saved
    // on every argument.
    return PlainOddSeries<kATanHSeries>(x);
  }
  if (x < kSeriesArgument) {
    // x + x^3/3 + x^5/5 + ... + x^19/19 first, the terms left out below 2^-64.3 of x; where
    // that cannot decide, to x^23/23, the first term left out below 2^-76 of x.
    const double y = x * x, y2 = y * y, y4 = y2 * y2;
    const double first = (1.0 / 5 + y * (1.0 / 7)) + y2 * (1.0 / 9 + y * (1.0 / 11));
    const double second = (1.0 / 13 + y * (1.0 / 15)) + y2 * (1.0 / 17 + y * (1.0 / 19));
    return CubeSeriesFromPast<kATanHCube>(
        x, y, first + y4 * second, 0x1p-64,
        [=] { return first + y4 * (second + y4 * (1.0 / 21 + y * (1.0 / 23))); }, x * 0x1p-75);
  }
  // log((1 + x) / (1 - x)) / 2, both sums kept whole (fast sums: 1 is the larger): each log
  // within 2^-66. Their difference's heads are summed exactly by a fast sum too: -log(1 - x)
  // exceeds log(1 + x) by -log(1 - x^2) > 2^-6, far more than their heads' rests (2^-16.8).
  const DoubleDouble plus = Log(FastTwoSum(1.0, x));
  const DoubleDouble minus = Log(FastTwoSum(1.0, -x));
  const DoubleDouble difference = FastTwoSum(-minus.high, plus.high);
  const DoubleDouble r = {0.5 * difference.high, 0.5 * (difference.low + (plus.low - minus.low))};
  return RoundedIfClearUnnormalised(r, kLogErrorWithSpare);
}

// ---- The accurate paths (numeric_hyperbolic.cpp): the same domains -----------------------

double AccurateCosH(double x);
double AccurateSinH(double x);
double AccurateTanH(double x);
double AccurateACosH(double x);
double AccurateASinH(double x);
double AccurateATanH(double x);

}  // namespace korrin::numeric
