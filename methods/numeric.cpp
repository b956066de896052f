// Numeric functions. All of them are pure: no host service, no state.
//
// The hyperbolic functions settle the edges of their domains first (NaN, the zeros, the
// infinities, the domain errors, overflow), as their users are promised, and compute the rest
// with kernels of their own in double-double arithmetic: within 1 ulp of the exact value, the
// same bits in every build, whatever C library the plug-in runs beside.
#include "methods/numeric.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace korrin {

namespace {

// ---- Classes of a double, read from its bit fields ----------------------------------------

enum class DoubleClass { NaN, Infinite, Zero, Subnormal, Normal };

constexpr uint64_t kExponentField = 0x7FF0000000000000u;  // bits 52 to 62
constexpr uint64_t kFractionField = 0x000FFFFFFFFFFFFFu;  // bits 0 to 51

// No floating-point comparison: a signalling NaN is classified like a quiet one and raises
// nothing. The sign bit plays no part.
constexpr DoubleClass ClassOf(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t exponent = bits & kExponentField;
  const uint64_t fraction = bits & kFractionField;
  if (exponent == kExponentField) return fraction != 0 ? DoubleClass::NaN : DoubleClass::Infinite;
  if (exponent == 0) return fraction != 0 ? DoubleClass::Subnormal : DoubleClass::Zero;
  return DoubleClass::Normal;
}

static_assert(ClassOf(std::numeric_limits<double>::quiet_NaN()) == DoubleClass::NaN);
static_assert(ClassOf(-std::numeric_limits<double>::infinity()) == DoubleClass::Infinite);
static_assert(ClassOf(-0.0) == DoubleClass::Zero);
static_assert(ClassOf(std::numeric_limits<double>::denorm_min()) == DoubleClass::Subnormal);
static_assert(ClassOf(std::numeric_limits<double>::max()) == DoubleClass::Normal);

constexpr bool HoldsNaN(double value) { return ClassOf(value) == DoubleClass::NaN; }

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ExtendedStrToDouble's answer: the single-precision quiet NaN 0x7FFFFFFF widened to double.
constexpr uint64_t kExtendedQuietNaN = 0x7FFFFFFFE0000000u;

// 58! is the largest factorial the method gives, although doubles reach up to 170!.
constexpr int32_t kLargestFactorialArgument = 58;

// ---- Double-double arithmetic ------------------------------------------------------------
//
// The hyperbolic functions are computed here, not by the C library: the libraries the DLL
// meets (msvcrt.dll of whichever Windows runs it, Wine's, the runtime linked into it) differ,
// and some are thousands of ulps off (acosh just above 1). Each function works in
// double-double, a value carried as the unevaluated sum high + low of two doubles, to about
// 2^-60 of the result, and rounds once at the end: the result is within 1 ulp of the exact
// value everywhere (within 0.51 ulp by the error bounds below, so nearly always the correctly
// rounded double), and the same bits in every build.
//
// The error-free transformations below are exact only in IEEE double arithmetic rounded to
// nearest, each operation rounded to double: no x87 extended precision (the 32-bit builds
// compile for SSE2), no fused multiply-add contracted into them (ISO C++ mode contracts
// nothing), no -ffast-math.
static_assert(FLT_EVAL_METHOD == 0, "the hyperbolic kernels need double arithmetic (SSE2)");

struct DoubleDouble {
  double high, low;  // normalised: high is low + high rounded to double
};

// a + b exactly.
DoubleDouble TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return {sum, (a - aPart) + (b - bPart)};
}

// a + b exactly, given |a| >= |b| (or a == 0).
DoubleDouble FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a as the sum of two doubles of 26 significant bits each (Dekker), for |a| < 2^995.
DoubleDouble Halves(double a) {
  constexpr double kSplitter = 0x1p27 + 1.0;
  const double scaled = kSplitter * a;
  const double high = scaled - (scaled - a);
  return {high, a - high};
}

// a * b exactly, barring overflow and underflow (Dekker's product).
DoubleDouble TwoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = Halves(a), y = Halves(b);
  const double error =
      ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
  return {product, error};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble highs = TwoSum(a.high, b.high);
  const DoubleDouble lows = TwoSum(a.low, b.low);
  const DoubleDouble sum = FastTwoSum(highs.high, highs.low + lows.high);
  return FastTwoSum(sum.high, sum.low + lows.low);
}

DoubleDouble Add(DoubleDouble a, double b) {
  const DoubleDouble sum = TwoSum(a.high, b);
  return FastTwoSum(sum.high, sum.low + a.low);
}

DoubleDouble Negated(DoubleDouble a) { return {-a.high, -a.low}; }

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble product = TwoProduct(a.high, b.high);
  return FastTwoSum(product.high, product.low + (a.high * b.low + a.low * b.high));
}

DoubleDouble Multiply(DoubleDouble a, double b) {
  const DoubleDouble product = TwoProduct(a.high, b);
  return FastTwoSum(product.high, product.low + a.low * b);
}

DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
  const double first = a.high / b.high;
  const DoubleDouble remainder = Add(a, Negated(Multiply(b, first)));
  return FastTwoSum(first, remainder.high / b.high);
}

// For a > 0: one Newton step on the correctly rounded square root of the high part.
DoubleDouble SquareRoot(DoubleDouble a) {
  const double root = std::sqrt(a.high);
  const DoubleDouble square = TwoProduct(root, root);
  const double residual = ((a.high - square.high) - square.low) + a.low;
  return FastTwoSum(root, residual / (2.0 * root));
}

// 2^e for e in [-1022, 1023], from its bits.
double PowerOfTwo(int e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); }

// value * 2^e, for e in [-2044, 2046]: exact when the result is a normal double, and the
// rounded infinity past the largest.
double Scaled(double value, int e) {
  const int half = e / 2;
  return value * PowerOfTwo(half) * PowerOfTwo(e - half);
}

DoubleDouble Scaled(DoubleDouble value, int e) {
  return {Scaled(value.high, e), Scaled(value.low, e)};
}

// ---- e^x ---------------------------------------------------------------------------------
//
// x = (32 k + j) ln2/32 + r with |r| <= ln2/64, so e^x = 2^k * 2^(j/32) * e^r: a table of
// 2^(j/32) and a polynomial for e^r - 1.

// ln2/32 as a 37-bit head (n times it is exact for |n| < 2^16) and a tail.
constexpr double kLn2Over32High = 0x1.62e42fefap-6;
constexpr double kLn2Over32Low = 0x1.cf79abc9e3b3ap-45;
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;
// Added and taken away again, rounds a double below 2^51 in magnitude to an integer.
constexpr double kRoundingShift = 0x1.8p52;

// 2^(j/32) for j = 0 to 31, each to 106 bits (reference/hyperbolic_table.cpp prints them).
constexpr DoubleDouble kExp2Table[32] = {
    {0x1p+0, 0x0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
};

// e^r - 1 for |r| <= ln2/64 (plus rounding), to a relative error below 2^-67: Taylor's series
// to r^8, the terms past r^2 in double, and r's low word times the derivative e^r.
DoubleDouble ExpM1Near0(DoubleDouble r) {
  const double h = r.high;
  const DoubleDouble halfSquare = TwoProduct(h, 0.5 * h);
  const double tail =
      h * h * h *
      (1.0 / 6 + h * (1.0 / 24 + h * (1.0 / 120 + h * (1.0 / 720 + h * (1.0 / 5040 + h / 40320)))));
  const DoubleDouble sum = TwoSum(h, halfSquare.high);
  return FastTwoSum(sum.high,
                    sum.low + (halfSquare.low + tail + r.low * (1.0 + h * (1.0 + 0.5 * h))));
}

// e^x = mantissa * 2^exponent, the mantissa within 2^-76 relative, for |x| < 711.
struct ScaledExp {
  DoubleDouble mantissa;  // within about [0.99, 2.02]
  int exponent;
};

ScaledExp ExpParts(double x) {
  const double n = (x * kThirtyTwoOverLn2 + kRoundingShift) - kRoundingShift;
  const int steps = static_cast<int>(n);
  const DoubleDouble r = TwoSum(x - n * kLn2Over32High, -n * kLn2Over32Low);  // the first exact
  const int j = steps & 31;
  const DoubleDouble power = kExp2Table[j];
  return {Add(power, Multiply(power, ExpM1Near0(r))), (steps - j) / 32};
}

DoubleDouble Exp(double x) {
  const ScaledExp e = ExpParts(x);
  return Scaled(e.mantissa, e.exponent);
}

// e^x - 1, within 2^-69 relative for 2^-27 <= |x| < 45.
DoubleDouble ExpM1(double x) { return Add(Exp(x), -1.0); }

// ---- log(v) ------------------------------------------------------------------------------
//
// v = 2^k * m with m in [1, 2); m * r = 1 + z with r the double nearest 1 / (1 + j/64) and
// |z| <= 1/128, so log(v) = k ln2 - log(r) + log(1 + z): a table of -log(r) and a polynomial
// for log(1 + z). For j = 0, r is 1 and z is v - 1 exactly: the relative error stays small
// when v is near 1.

// ln2 as a 42-bit head (k times it is exact for |k| < 2^11) and a tail.
constexpr double kLn2High = 0x1.62e42fefa38p-1;
constexpr double kLn2Low = 0x1.ef35793c7673p-45;

constexpr double ReciprocalOf(int j) { return 1.0 / (1.0 + j / 64.0); }

// -log(ReciprocalOf(j)) for j = 0 to 64, each to 106 bits (reference/hyperbolic_table.cpp
// prints them).
constexpr DoubleDouble kLogReciprocalTable[65] = {
    {0x0p+0, 0x0p+0},
    {0x1.fc0a8b0fc03c4p-7, -0x1.83092c5964281p-62},
    {0x1.f829b0e7832f8p-6, 0x1.33e3f04f1ef25p-60},
    {0x1.77458f632dcffp-5, 0x1.8d3ca87b92968p-63},
    {0x1.f0a30c01162a8p-5, 0x1.85f325c5bbacdp-59},
    {0x1.341d7961bd1dp-4, -0x1.3599f227becbbp-58},
    {0x1.6f0d28ae56b4ep-4, -0x1.20db323097324p-59},
    {0x1.a926d3a4ad562p-4, -0x1.d7a16eab1e2adp-59},
    {0x1.e27076e2af2eap-4, -0x1.61578001e015ap-60},
    {0x1.0d77e7cd08e5bp-3, 0x1.9a5dc5e9030adp-57},
    {0x1.29552f81ff521p-3, 0x1.301771c407dcp-57},
    {0x1.44d2b6ccb7d1cp-3, 0x1.7d3d950f87e23p-59},
    {0x1.5ff3070a793d6p-3, -0x1.bc60efafc6f6cp-58},
    {0x1.7ab890210d907p-3, -0x1.1072534a57e7dp-57},
    {0x1.9525a9cf456b6p-3, -0x1.26fb3e2b1d1dap-57},
    {0x1.af3c94e80bff3p-3, 0x1.a3398064df33ep-57},
    {0x1.c8ff7c79a9a2p-3, -0x1.4f689f8434011p-57},
    {0x1.e27076e2af2e8p-3, -0x1.61578001e015ep-59},
    {0x1.fb9186d5e3e29p-3, 0x1.355519b0de535p-57},
    {0x1.0a324e27390e2p-2, 0x1.bdcfde8061c03p-56},
    {0x1.1675cababa60fp-2, 0x1.ce63eab883727p-61},
    {0x1.22941fbcf7966p-2, -0x1.dbd7ac258a2bdp-58},
    {0x1.2e8e2bae11d31p-2, -0x1.1e99b72bd7bf2p-57},
    {0x1.3a64c556945eap-2, 0x1.cbcd735d03424p-60},
    {0x1.4618bc21c5ec2p-2, -0x1.7a42642661c62p-61},
    {0x1.51aad872df82ep-2, -0x1.d8db0a7cc1543p-56},
    {0x1.5d1bdbf5809cap-2, -0x1.7dc9c7c23801fp-56},
    {0x1.686c81e9b14adp-2, 0x1.710af840538e3p-56},
    {0x1.739d7f6bbd007p-2, 0x1.ce24c53fad3fp-58},
    {0x1.7eaf83b82afc2p-2, -0x1.698b43096b576p-59},
    {0x1.89a3386c1425bp-2, 0x1.2d38c40881e0bp-57},
    {0x1.947941c2116fbp-2, 0x1.1266e8a3e8838p-57},
    {0x1.9f323ecbf984dp-2, -0x1.a92e513217f58p-59},
    {0x1.a9cec9a9a084ap-2, -0x1.ab7b00ad0dabcp-58},
    {0x1.b44f77bcc8f64p-2, -0x1.a0892a8b38eedp-61},
    {0x1.beb4d9da71b7ap-2, 0x1.be1874deaef08p-56},
    {0x1.c8ff7c79a9a21p-2, 0x1.3097607bcbfeep-56},
    {0x1.d32fe7e00ebd5p-2, 0x1.4ef6465f5f46ep-57},
    {0x1.dd46a04c1c4a1p-2, -0x1.19d95b62e2476p-62},
    {0x1.e744261d68789p-2, 0x1.cdf68dbcf2ed3p-56},
    {0x1.f128f5faf06ecp-2, -0x1.328df13bb38c2p-56},
    {0x1.faf588f78f31dp-2, 0x1.cd7d9f2754362p-57},
    {0x1.02552a5a5d0ffp-1, 0x1.e9c695d7ee8p-57},
    {0x1.0723e5c1cdf41p-1, -0x1.6a1a71dbba44ep-59},
    {0x1.0be72e4252a83p-1, 0x1.b4c4bdd99efffp-56},
    {0x1.109f39e2d4c96p-1, 0x1.f78fb26c2de46p-55},
    {0x1.154c3d2f4d5eap-1, 0x1.98f33a3965e29p-57},
    {0x1.19ee6b467c96fp-1, -0x1.fa3422887e218p-57},
    {0x1.1e85f5e7040d1p-1, -0x1.084e99683070ep-55},
    {0x1.23130d7bebf43p-1, -0x1.748725e374d6ep-55},
    {0x1.2795e1289b11bp-1, 0x1.ade0fcf6e5a1dp-55},
    {0x1.2c0e9ed448e8cp-1, -0x1.8a158f3917586p-55},
    {0x1.307d7334f10bep-1, 0x1.fdac850fab36dp-56},
    {0x1.34e289d9ce1d2p-1, 0x1.775c96c42e729p-56},
    {0x1.393e0d3562a1ap-1, -0x1.38eef67f2483ap-55},
    {0x1.3d9026a7156fbp-1, 0x1.0084c7a15a4f5p-58},
    {0x1.41d8fe84672afp-1, -0x1.ee6d0cf42e7fap-55},
    {0x1.4618bc21c5ec2p-1, 0x1.e85bd9bd99e3ap-56},
    {0x1.4a4f85db03ebbp-1, -0x1.d76102e1644f2p-55},
    {0x1.4e7d811b75bbp-1, -0x1.5d3d9ea6e9ea8p-55},
    {0x1.52a2d265bc5abp-1, 0x1.73be4578ad97bp-56},
    {0x1.56bf9d5b3f399p-1, 0x1.11c6217363fcbp-57},
    {0x1.5ad404c359f2dp-1, 0x1.eca6aa97c08e7p-55},
    {0x1.5ee02a9241676p-1, -0x1.bca7da80b6f7ep-55},
    {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56},
};

// log(1 + z) for |z| <= 1/128 (plus rounding), to a relative error below 2^-68: the series to
// z^10, the terms past z^2 in double, and z's low word times the derivative 1 / (1 + z).
DoubleDouble Log1pNear0(DoubleDouble z) {
  const double h = z.high;
  const DoubleDouble halfSquare = TwoProduct(h, 0.5 * h);
  const double tail =
      h * h * h *
      (1.0 / 3 +
       h * (-1.0 / 4 +
            h * (1.0 / 5 +
                 h * (-1.0 / 6 + h * (1.0 / 7 + h * (-1.0 / 8 + h * (1.0 / 9 - h / 10)))))));
  const DoubleDouble sum = TwoSum(h, -halfSquare.high);
  return FastTwoSum(sum.high, sum.low + (tail - halfSquare.low + z.low * (1.0 - h * (1.0 - h))));
}

// log(v) for a finite v >= 1, to about 2^-64 relative.
DoubleDouble Log(DoubleDouble v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  const int k = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & kFractionField) | 0x3FF0000000000000u);
  const int j = static_cast<int>((m - 1.0) * 64.0 + 0.5);
  const double r = ReciprocalOf(j);
  const DoubleDouble scaled = TwoProduct(m, r);                   // 1 + z, exactly
  const DoubleDouble z0 = TwoSum(scaled.high - 1.0, scaled.low);  // the first exact
  const DoubleDouble z = Add(z0, Scaled(v.low, -k) * r);
  const DoubleDouble kLn2 = {k * kLn2High, k * kLn2Low};
  return Add(Add(kLn2, kLogReciprocalTable[j]), Log1pNear0(z));
}

DoubleDouble Log(double v) { return Log(DoubleDouble{v, 0.0}); }

// ---- Thresholds --------------------------------------------------------------------------

// Below this magnitude asinh(x) and atanh(x) round to x itself.
constexpr double kTinyArgument = 0x1p-52;
// Below this magnitude cosh rounds to 1, and sinh, tanh, asinh and atanh are x plus or minus
// x^3 divided by 6 or 3 (the next terms of their series are below 2^-104 relative).
constexpr double kSmallArgument = 0x1p-26;
// Below this magnitude cosh is 1 plus its series to x^6, within 2^-118; the result can lie
// within 2^-104 of halfway between two doubles (at 2^-26, say), nearer than e^x's 2^-73 tells.
constexpr double kCosHSeriesArgument = 0x1p-13;
// Below this magnitude e^-x still counts beside e^x in cosh and sinh; from it on it is below
// 2^-115 of it.
constexpr double kNegligibleReciprocal = 40.0;
// Above this argument acosh(x) and asinh(x) are log(2x) to within 2^-58 of x, absolutely.
constexpr double kLargeArgument = 0x1p28;
// From this magnitude on cosh and sinh exceed the largest double (they do so from about
// 710.476).
constexpr double kOverflowArgument = 711.0;
// From this magnitude on tanh rounds to exactly 1 (it does so from about 19.06).
constexpr double kSaturationArgument = 22.0;

// 1 + d rounded to double, for 0 <= d < 2^-26. The doubles from 1 to 2 are 1 + n 2^-52: d 2^52
// is rounded to the integer n, and a tie between two of them is settled by d's low part, which
// the double-double sum 1 + d would drop (at 1 + 2^-53 + 2^-106, say).
double OnePlus(DoubleDouble d) {
  const double high = d.high * 0x1p52, low = d.low * 0x1p52;
  double n = (high + kRoundingShift) - kRoundingShift;  // to nearest, ties to even
  const double rest = high - n;                         // exact
  if (rest == 0.5 && low > 0) n += 1.0;
  if (rest == -0.5 && low < 0) n -= 1.0;
  return 1.0 + n * 0x1p-52;
}

// e^x / 2 for 40 <= x < 711, rounded: the infinity past the largest double.
double HalfExp(double x) {
  const ScaledExp e = ExpParts(x);
  return Scaled(e.mantissa.high, e.exponent - 1);
}

// log(x) + ln2 = log(2x), for large x.
DoubleDouble LogOfTwice(double x) { return Add(Log(x), DoubleDouble{kLn2High, kLn2Low}); }

}  // namespace

// ---- Hyperbolic functions ----------------------------------------------------------------

double CosH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kOverflowArgument) return kInfinity;  // the infinities included
  if (magnitude < kSmallArgument) return 1.0;
  if (magnitude < kCosHSeriesArgument) {
    // 1 + (x^2/2 + x^4/24 + x^6/720)
    const double square = magnitude * magnitude;
    const double rest = square * square * (1.0 / 24 + square / 720);
    return OnePlus(Add(TwoProduct(magnitude, 0.5 * magnitude), rest));
  }
  if (magnitude >= kNegligibleReciprocal) return HalfExp(magnitude);
  const DoubleDouble e = Exp(magnitude);
  return 0.5 * Add(e, Divide({1.0, 0.0}, e)).high;
}
constexpr char kCosHDeclaration[] = "CosH(value as double) as double";

double SinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kOverflowArgument) return std::copysign(kInfinity, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude + magnitude * magnitude * magnitude / 6.0;
  } else if (magnitude < 1.0) {
    // (t + t / (t + 1)) / 2 with t = e^x - 1: no cancellation.
    const DoubleDouble t = ExpM1(magnitude);
    result = 0.5 * Add(t, Divide(t, Add(t, 1.0))).high;
  } else if (magnitude < kNegligibleReciprocal) {
    const DoubleDouble e = Exp(magnitude);
    result = 0.5 * Add(e, Negated(Divide({1.0, 0.0}, e))).high;
  } else {
    result = HalfExp(magnitude);
  }
  return std::copysign(result, value);
}
constexpr char kSinHDeclaration[] = "SinH(value as double) as double";

double TanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kSaturationArgument) return std::copysign(1.0, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude - magnitude * magnitude * magnitude / 3.0;
  } else {
    // t / (t + 2) with t = e^2x - 1.
    const DoubleDouble t = ExpM1(2.0 * magnitude);
    result = Divide(t, Add(t, 2.0)).high;
  }
  return std::copysign(result, value);
}
constexpr char kTanHDeclaration[] = "TanH(value as double) as double";

double ACosH(double value) {
  if (HoldsNaN(value)) return value;
  if (value < 1.0) return kNaN;
  if (value == 1.0) return 0.0;
  if (value == kInfinity) return kInfinity;
  if (value >= kLargeArgument) return LogOfTwice(value).high;
  if (value >= 2.0) {
    // log(x + sqrt(x^2 - 1))
    const DoubleDouble root = SquareRoot(Add(TwoProduct(value, value), -1.0));
    return Log(Add(root, value)).high;
  }
  // log(1 + t + sqrt(t (2 + t))) with t = x - 1, exact here: the bits of x - 1 are kept.
  const double t = value - 1.0;
  const DoubleDouble root = SquareRoot(Multiply(TwoSum(2.0, t), t));
  return Log(Add(Add(root, t), 1.0)).high;
}
constexpr char kACosHDeclaration[] = "ACosH(value as double) as double";

double ASinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude < kTinyArgument) return value;  // sign included, -0.0 too
  if (magnitude == kInfinity) return value;
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude - magnitude * magnitude * magnitude / 6.0;
  } else if (magnitude < kLargeArgument) {
    // log(x + sqrt(x^2 + 1))
    const DoubleDouble root = SquareRoot(Add(TwoProduct(magnitude, magnitude), 1.0));
    result = Log(Add(root, magnitude)).high;
  } else {
    result = LogOfTwice(magnitude).high;
  }
  return std::copysign(result, value);
}
constexpr char kASinHDeclaration[] = "ASinH(value as double) as double";

double ATanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude < kTinyArgument) return value;
  if (magnitude > 1.0) return kNaN;
  if (magnitude == 1.0) return std::copysign(kInfinity, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude + magnitude * magnitude * magnitude / 3.0;
  } else {
    // log((1 + x) / (1 - x)) / 2, both sums kept whole.
    result = 0.5 * Log(Divide(TwoSum(1.0, magnitude), TwoSum(1.0, -magnitude))).high;
  }
  return std::copysign(result, value);
}
constexpr char kATanHDeclaration[] = "ATanH(value as double) as double";

// ---- Fixed answers -----------------------------------------------------------------------

// Always the same quiet NaN, whatever the string.
double ExtendedStrToDouble(HostString) { return std::bit_cast<double>(kExtendedQuietNaN); }
constexpr char kExtendedStrToDoubleDeclaration[] = "ExtendedStrToDouble(value as string) as double";

// Always nil.
HostString DoubleToExtendedStr(double) { return nullptr; }
constexpr char kDoubleToExtendedStrDeclaration[] = "DoubleToExtendedStr(value as double) as string";

// ---- Classification ----------------------------------------------------------------------

bool IsNAN(double value) { return HoldsNaN(value); }
constexpr char kIsNANDeclaration[] = "IsNAN(value as double) as boolean";

bool IsFinite(double value) {
  const DoubleClass kind = ClassOf(value);
  return kind != DoubleClass::NaN && kind != DoubleClass::Infinite;
}
constexpr char kIsFiniteDeclaration[] = "IsFinite(value as double) as boolean";

// ---- Factorial ---------------------------------------------------------------------------

// 0 outside 0 to 58. Multiplies in ascending order: exact up to 22!, then the rounding that
// this order gives.
double Fac(int32_t value) {
  if (value < 0 || value > kLargestFactorialArgument) return 0.0;
  double product = 1.0;
  for (int32_t factor = 1; factor <= value; ++factor) product *= static_cast<double>(factor);
  return product;
}
constexpr char kFacDeclaration[] = "Fac(value as integer) as double";

}  // namespace korrin
