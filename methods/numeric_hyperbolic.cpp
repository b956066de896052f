// The accurate paths of the hyperbolic kernels, in triple-double (see numeric_hyperbolic.h):
// taken only where a fast result lies within its error bound of a rounding boundary. Each is
// within 2^-125 of the exact value, relative, by the bounds written beside it (each
// triple-double operation within 2^-148, numeric_double_double.h); the result is that value
// rounded to nearest, once.
#include "methods/numeric_hyperbolic.h"

namespace korrin::numeric {

namespace {

constexpr TripleDouble kZero = {0.0, 0.0, 0.0};

TripleDouble Scaled(TripleDouble value, int e) {
  return {numeric::Scaled(value.high, e), numeric::Scaled(value.mid, e),
          numeric::Scaled(value.low, e)};
}

// sinh x and cosh x, for 0 <= x < 711, as 2^exponent times each.
struct SinhCosh {
  TripleDouble sinh, cosh;
  int exponent;
};

// Below 1/8: their Taylor series in y = x^2 (exact), to y^11 (the first term left out below
// 2^-150), 2 x 12 steps: within 2^-140. From 1/8 on: (e^x -+ e^-x) / 2, each exponential within
// 2^-132 (e^-x left out from 64 on, below 2^-184 of e^x): the sum within 2^-131, the difference
// within 2^-129 (it is above 1/8 of the sum).
SinhCosh AccurateSinhCosh(double x) {
  if (x < kSeriesArgument) {
    const TripleDouble y = Triple(TwoProduct(x, x));
    TripleDouble c = kInverseFactorials[22], s = kInverseFactorials[23];
    for (int k = 10; k >= 0; --k) {
      c = Add(Multiply(c, y), kInverseFactorials[2 * k]);
      s = Add(Multiply(s, y), kInverseFactorials[2 * k + 1]);
    }
    return {Multiply(s, x), c, 0};
  }
  const ScaledTripleDouble plus = AccurateExp(x);
  TripleDouble minus = kZero;
  if (x < 64.0) {
    const ScaledTripleDouble m = AccurateExp(-x);
    minus = Scaled(m.value, m.exponent - plus.exponent);
  }
  return {Add(plus.value, Negated(minus)), Add(plus.value, minus), plus.exponent - 1};
}

// 1/(4x^2), the first term of acosh's and asinh's series past log(2x): below 2^-122 from 2^60
// on, where the next term (below 2^-243) is left out; to a double is enough.
double QuarterOfInverseSquare(double x) { return 0.25 / x / x; }

constexpr double kHugeArgument = 0x1p60;

}  // namespace

double AccurateCosH(double x) {
  const SinhCosh e = AccurateSinhCosh(x);
  return numeric::Scaled(RoundedToNearest(e.cosh), e.exponent);
}

double AccurateSinH(double x) {
  const SinhCosh e = AccurateSinhCosh(x);
  return numeric::Scaled(RoundedToNearest(e.sinh), e.exponent);
}

// sinh / cosh: within 2^-128.
double AccurateTanH(double x) {
  const SinhCosh e = AccurateSinhCosh(x);
  return RoundedToNearest(Divide(e.sinh, e.cosh));
}

// Near 1 (below 1.5), log(1 + u) with u = t + sqrt(t (2 + t)), t = x - 1 exact: u to 2^-146,
// relative, so log(1 + u) within 2^-131. Above, log(x + sqrt((x - 1)(x + 1))), both factors
// exact as sums: within 2^-131. From 2^60 on, log(2x) - 1/(4x^2).
//
// From 16 to 2^32, where the fast path's series past log(2x) could not decide (mostly below
// 2^6, where its first term w/4 is largest and its rounding counts), the fast path's root
// form first (ACosHFromRoot, its bound some 2^5 times smaller), which decides nearly all of
// them at a fraction of the cost; here, and not in the fast path, so that the fast path's
// common steps keep their code as it is.
double AccurateACosH(double x) {
  if (x >= kFarther && x < kLargeArgument) {
    const Rounding root = ACosHFromRoot(x);
    if (root.decided) return root.value;
  }
  if (x >= kHugeArgument) {
    return RoundedToNearest(Add(AccurateLog(Triple(x), 1), Triple(-QuarterOfInverseSquare(x))));
  }
  if (x < 1.5) {
    const double t = x - 1.0;
    const DoubleDouble square = TwoProduct(t, t);
    const TripleDouble product = Renormalised(2.0 * t, square.high, square.low);
    const TripleDouble u = Add(Triple(t), SquareRoot(product));
    return RoundedToNearest(AccurateLogOnePlus(u));
  }
  const TripleDouble product = Multiply(Triple(TwoSum(x, -1.0)), Triple(TwoSum(x, 1.0)));
  return RoundedToNearest(AccurateLog(Add(Triple(x), SquareRoot(product))));
}

// Below 1/2, log(1 + u) with u = x + x^2 / (1 + sqrt(1 + x^2)) (no cancellation): u to 2^-145,
// the log within 2^-131. Above, log(x + sqrt(x^2 + 1)); from 2^60 on, log(2x) + 1/(4x^2). From
// 16 to 2^32 the fast path's root form first, as for acosh.
double AccurateASinH(double x) {
  if (x >= kFarther && x < kLargeArgument) {
    const Rounding root = ASinHFromRoot(x);
    if (root.decided) return root.value;
  }
  if (x >= kHugeArgument) {
    return RoundedToNearest(Add(AccurateLog(Triple(x), 1), Triple(QuarterOfInverseSquare(x))));
  }
  const TripleDouble square = Triple(TwoProduct(x, x));
  const TripleDouble root = SquareRoot(Add(square, Triple(1.0)));
  if (x < 0.5) {
    const TripleDouble u = Add(Triple(x), Divide(square, Add(root, Triple(1.0))));
    return RoundedToNearest(AccurateLogOnePlus(u));
  }
  return RoundedToNearest(AccurateLog(Add(Triple(x), root)));
}

// (log(1 + x) - log(1 - x)) / 2: the two logs of opposite signs, each within 2^-132 relative.
double AccurateATanH(double x) {
  const TripleDouble plus = AccurateLogOnePlus(Triple(x));
  const TripleDouble minus = AccurateLogOnePlus(Triple(-x));
  const TripleDouble difference = Add(plus, Negated(minus));
  return RoundedToNearest({0.5 * difference.high, 0.5 * difference.mid, 0.5 * difference.low});
}

}  // namespace korrin::numeric
