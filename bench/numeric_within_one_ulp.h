// The hyperbolic kernels the plug-in had before its results were correctly rounded, kept here
// for the benchmark alone: each within 1 ulp of the exact value (0.53 ulp at worst), double-
// double where something cancels, with no rounding test and no accurate path. The same code,
// in namespace bench::within_one_ulp, so that one run compares the two.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// clang-format off
namespace bench::within_one_ulp {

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


constexpr bool HoldsNaN(double value) { return ClassOf(value) == DoubleClass::NaN; }

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Double-double arithmetic ------------------------------------------------------------
//
// The hyperbolic functions are computed here, not by the C library: the libraries the DLL
// meets (msvcrt.dll of whichever Windows runs it, Wine's, the runtime linked into it) differ,
// and some are thousands of ulps off (acosh just above 1). Each function carries its result,
// before the one rounding at the end, to within about 2^-57 of it: the result is within 1 ulp
// of the exact value everywhere (within 0.6 ulp by the error bounds below, so nearly always
// the correctly rounded double), and the same bits in every build. Where nothing cancels, the
// result is a leading term that is exact (x, 1, a table entry) plus a small rest in plain
// double (a series, e^x from its table); where something does (acosh near 1, log's argument,
// sinh and tanh below 1/2), the steps are in double-double, a value carried as the unevaluated
// sum high + low of two doubles.
//
// The error-free transformations below are exact only in IEEE double arithmetic rounded to
// nearest, each operation rounded to double: no x87 extended precision (the 32-bit builds
// compile for SSE2), no fused multiply-add contracted into them (ISO C++ mode contracts
// nothing), no -ffast-math.


struct DoubleDouble {
  double high, low;  // normalised: high is low + high rounded to double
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
inline DoubleDouble Split(double a) {
  constexpr double kSplitter = static_cast<double>((uint64_t{1} << s) + 1);
  const double scaled = kSplitter * a;
  const double high = scaled - (scaled - a);
  return {high, a - high};
}

// a as the sum of two doubles of 26 significant bits each (Dekker), for |a| < 2^995.
inline DoubleDouble Halves(double a) { return Split<27>(a); }

// a * b exactly, barring overflow and underflow (Dekker's product).
inline DoubleDouble TwoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = Halves(a), y = Halves(b);
  const double error =
      ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
  return {product, error};
}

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

// 2^e for e in [-1022, 1023], from its bits.
inline double PowerOfTwo(int e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); }

// value * 2^e, for e in [-2044, 2046]: exact when the result is a normal double, and the
// rounded infinity past the largest.
inline double Scaled(double value, int e) {
  const int half = e / 2;
  return value * PowerOfTwo(half) * PowerOfTwo(e - half);
}

inline DoubleDouble Scaled(DoubleDouble value, int e) {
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
inline DoubleDouble ExpM1Near0(DoubleDouble r) {
  // h^2/2 exactly as (hh^2 + 2 hh hl + hl^2) / 2 with h = hh + hl in halves of 26 bits.
  const double h = r.high;
  const DoubleDouble halves = Halves(h);
  const double hh = halves.high, hl = halves.low;
  const double halfSquareHigh = 0.5 * hh * hh;
  const double halfSquareRest = hh * hl + 0.5 * hl * hl;
  const double h2 = h * h;
  const double tail = h * h2 *
                      ((1.0 / 6 + h * (1.0 / 24)) + h2 * (1.0 / 120 + h * (1.0 / 720)) +
                       h2 * h2 * (1.0 / 5040 + h * (1.0 / 40320)));
  const DoubleDouble sum = TwoSum(h, halfSquareHigh);
  return FastTwoSum(sum.high,
                    sum.low + (halfSquareRest + tail + r.low * (1.0 + h * (1.0 + 0.5 * h))));
}

// The number of steps of ln2/32 nearest x, as a double (an integer, exactly).
[[gnu::always_inline]] inline double StepsNearest(double x) {
  return (x * kThirtyTwoOverLn2 + kRoundingShift) - kRoundingShift;
}

// 2^(steps/32) = power * 2^exponent, the power 2^(j/32) from the table.
struct StepsPower {
  DoubleDouble power;
  int exponent;
};

[[gnu::always_inline]] inline StepsPower PowerOfSteps(int steps) {
  const int j = steps & 31;
  return {kExp2Table[j], (steps - j) / 32};
}

// e^x, within 2^-76 relative, for |x| < 711: 2^(steps/32), the power from the table scaled
// apart, times 1 + (e^r - 1).
inline DoubleDouble Exp(double x) {
  const double n = StepsNearest(x);
  const DoubleDouble r = TwoSum(x - n * kLn2Over32High, -n * kLn2Over32Low);  // the first exact
  const StepsPower p = PowerOfSteps(static_cast<int>(n));
  return Scaled(Add(p.power, Multiply(p.power, ExpM1Near0(r))), p.exponent);
}

// e^x - 1, within 2^-69 relative for 2^-27 <= |x| < 45.
inline DoubleDouble ExpM1(double x) { return Add(Exp(x), -1.0); }

// e^x and e^-x in plain double, for results that cancel little (cosh, sinh from 1 on, tanh
// from 1/2 on): e^x = 2^exponent (high + low) with high from the table, exact, and |low| < 2^-6
// high, within 2^-57.5 relative. e^r - 1 is split into its odd and even parts, which e^-r shares.
struct ExpSum {
  double high, low;
  int exponent;
};

// x = steps ln2/32 + r, and e^r - 1 = odd + even, its odd and even parts.
struct ExpReduced {
  int steps;
  double odd, even;
};

inline ExpReduced ReducedForExp(double x) {
  const double n = StepsNearest(x);
  const double r = (x - n * kLn2Over32High) - n * kLn2Over32Low;  // the first difference exact
  const double r2 = r * r;
  // Taylor's series to r^7: the next term is below 2^-66.
  return {static_cast<int>(n), r + r * r2 * ((1.0 / 6 + r2 * (1.0 / 120)) + r2 * r2 * (1.0 / 5040)),
          r2 * ((0.5 + r2 * (1.0 / 24)) + r2 * r2 * (1.0 / 720))};
}

inline ExpSum ExpFromSteps(int steps, double expM1OfRest) {
  const StepsPower p = PowerOfSteps(steps);
  return {p.power.high, p.power.low + p.power.high * expM1OfRest, p.exponent};
}

inline ExpSum ExpOf(const ExpReduced& e) { return ExpFromSteps(e.steps, e.even + e.odd); }
inline ExpSum ExpOfMinus(const ExpReduced& e) { return ExpFromSteps(-e.steps, e.even - e.odd); }

// 2^e x (high + low) as high and low apart, for e in [-1022, 1023].
inline DoubleDouble Unscaled(const ExpSum& e) {
  const double scale = PowerOfTwo(e.exponent);
  return {scale * e.high, scale * e.low};
}

// (e^x + sign e^-x) / 2 for 1/8 <= x < 40 (e^-x below e^x, so the first sum is exact).
inline double HalfSum(double x, double sign) {
  const ExpReduced e = ReducedForExp(x);
  const DoubleDouble plus = Unscaled(ExpOf(e)), minus = Unscaled(ExpOfMinus(e));
  const DoubleDouble sum = FastTwoSum(plus.high, sign * minus.high);
  return 0.5 * (sum.high + (sum.low + (plus.low + sign * minus.low)));
}

// ---- log(v) ------------------------------------------------------------------------------
//
// v = 2^k * m with m in [1, 2); m * r = 1 + z with r a 21-bit approximation of 1 / (1 + j/128)
// and |z| <= 1/256, so log(v) = k ln2 - log(r) + log(1 + z): a table of r and -log(r) and a
// polynomial for log(1 + z). m * r is exact as the sum of two products (m split into 32 and 21
// bits), and for j = 0, r is 1 and z is v - 1 exactly: the relative error stays small near v = 1.

// ln2 as a head of 42 bits, a multiple of 2^-42 (k times it is exact for |k| < 2^11), and a
// tail.
constexpr double kLn2High = 0x1.62e42fefa38p-1;
constexpr double kLn2Low = 0x1.ef35793c7673p-45;

struct LogRow {
  double reciprocal;      // r, to 21 bits
  DoubleDouble minusLog;  // -log(r): a multiple of 2^-42 and the rest
};

// For j = 0 to 128 (reference/hyperbolic_table.cpp prints them): k ln2 - log(r) is exact in
// the high parts.
constexpr LogRow kLogTable[129] = {
    {0x1p+0, {0x0p+0, 0x0p+0}},
    {0x1.fc07fp-1, {0x1.fe02b6b1p-8, 0x1.9e43f0dda563ap-46}},
    {0x1.f81f8p-1, {0x1.fc0b0b0fcp-7, 0x1.f8f3e86147e01p-49}},
    {0x1.f4466p-1, {0x1.7b90e87d6p-6, -0x1.daeab805daeedp-45}},
    {0x1.f07c2p-1, {0x1.f82990e78p-6, 0x1.9c0267c68b48fp-45}},
    {0x1.ecc08p-1, {0x1.39e82b9ffp-5, -0x1.e302b8487c536p-44}},
    {0x1.e9132p-1, {0x1.774537633p-5, -0x1.b73b9d8eab34ap-45}},
    {0x1.e573bp-1, {0x1.b42d9d1198p-5, -0x1.5f07aedc6daecp-46}},
    {0x1.e1e1ep-1, {0x1.f0a32c0118p-5, -0x1.c599e828be3e6p-45}},
    {0x1.de5d7p-1, {0x1.16535fea38p-4, -0x1.2ba5e77a8e308p-46}},
    {0x1.dae6p-1, {0x1.341db961bcp-4, 0x1.9d092aed8cba6p-44}},
    {0x1.d77b6p-1, {0x1.51b0a1f06p-4, 0x1.c61692f7a3dd1p-44}},
    {0x1.d41d4p-1, {0x1.6f0d38ae58p-4, -0x1.434641b10f0bdp-44}},
    {0x1.d0cb6p-1, {0x1.8c341f631cp-4, -0x1.d5d0a66b1000cp-44}},
    {0x1.cd857p-1, {0x1.a92691a4acp-4, 0x1.de564f46caae5p-44}},
    {0x1.ca4b3p-1, {0x1.c5e54bf5bcp-4, 0x1.d1e575861fe06p-46}},
    {0x1.c71c7p-1, {0x1.e27086e2bp-4, -0x1.9342c2a455591p-45}},
    {0x1.c3f8fp-1, {0x1.fec9141dcp-4, -0x1.544d5d1ae60b1p-44}},
    {0x1.c0e07p-1, {0x1.0d77e8cd08p-3, 0x1.cb4cd2ee31f2cp-44}},
    {0x1.bdd2cp-1, {0x1.1b728b52f6p-3, 0x1.84851f2722772p-44}},
    {0x1.bacf9p-1, {0x1.29553582p-3, -0x1.57167f4231dfcp-44}},
    {0x1.b7d6cp-1, {0x1.371fd401eap-3, -0x1.e8f886106753dp-44}},
    {0x1.b4e82p-1, {0x1.44d2a0ccb8p-3, -0x1.fb305f3c08ab6p-48}},
    {0x1.b2036p-1, {0x1.526e713a1cp-3, -0x1.4beba33852786p-44}},
    {0x1.af287p-1, {0x1.5ff2f30a7ap-3, -0x1.5386f1d71413dp-44}},
    {0x1.ac57p-1, {0x1.6d6106719ep-3, -0x1.b46e556bdf211p-44}},
    {0x1.a98efp-1, {0x1.7ab8ad210ep-3, -0x1.d6f20a5233eaep-46}},
    {0x1.a6d02p-1, {0x1.87f9eb520cp-3, 0x1.7d3203341831cp-44}},
    {0x1.a41a4p-1, {0x1.9525b1cf46p-3, -0x1.217137d49c039p-44}},
    {0x1.a16d4p-1, {0x1.a23bbffe2cp-3, -0x1.531cd91ddf46p-44}},
    {0x1.9ec8fp-1, {0x1.af3c73e80cp-3, 0x1.0cf630ab5657p-45}},
    {0x1.9c2d1p-1, {0x1.bc287fc2d8p-3, 0x1.e5cd3fd301788p-44}},
    {0x1.9999ap-1, {0x1.c8ff5c79aap-3, -0x1.de53e4d28b97bp-47}},
    {0x1.970e5p-1, {0x1.d5c21434fcp-3, -0x1.1a191bbcf9d71p-45}},
    {0x1.948b1p-1, {0x1.e27075e2bp-3, -0x1.a322c2af02ae7p-44}},
    {0x1.920fbp-1, {0x1.ef0af43dc6p-3, -0x1.285b78ba0b9a9p-45}},
    {0x1.8f9c2p-1, {0x1.fb9162d5e4p-3, 0x1.9d46a30b36357p-46}},
    {0x1.8d302p-1, {0x1.040246cb4dp-2, 0x1.76ad6d1ea313fp-45}},
    {0x1.8acb9p-1, {0x1.0a3250a739p-2, 0x1.dfbee7f9aadb9p-47}},
    {0x1.886e6p-1, {0x1.1058bd1ae5p-2, -0x1.4799d81922822p-44}},
    {0x1.86186p-1, {0x1.1675cebabap-2, 0x1.8b80e7374ab1ap-44}},
    {0x1.83c97p-1, {0x1.1c89a0569ap-2, -0x1.68721750cf4b6p-45}},
    {0x1.81818p-1, {0x1.229423bcf8p-2, -0x1.9e976f595b40dp-44}},
    {0x1.7f406p-1, {0x1.2895a0bde8p-2, 0x1.a8f7ad24be946p-44}},
    {0x1.7d05fp-1, {0x1.2e8e36ae12p-2, -0x1.dd63d17b3acccp-46}},
    {0x1.7ad22p-1, {0x1.347ddb2988p-2, -0x1.5354dd4bc8092p-45}},
    {0x1.78a4dp-1, {0x1.3a64afd695p-2, -0x1.9e6e376ebf40ap-44}},
    {0x1.767ddp-1, {0x1.404303a86bp-2, -0x1.fbc8bd044ed82p-44}},
    {0x1.745d1p-1, {0x1.4618d021c6p-2, 0x1.e27d15e5e284fp-46}},
    {0x1.72428p-1, {0x1.4be60f5778p-2, -0x1.cb9252c4b03d4p-45}},
    {0x1.702ep-1, {0x1.51aae872ep-2, -0x1.74bd8c5b5272cp-44}},
    {0x1.6e1f7p-1, {0x1.5767843456p-2, -0x1.6a45ae59f8ea2p-45}},
    {0x1.6c16cp-1, {0x1.5d1bdff581p-2, -0x1.856bdc9726ce2p-44}},
    {0x1.6a13dp-1, {0x1.62c826eb9dp-2, -0x1.f8ac245702563p-44}},
    {0x1.68168p-1, {0x1.686c85e9b1p-2, 0x1.33b110b4d95a9p-44}},
    {0x1.661ecp-1, {0x1.6e08fda2bap-2, 0x1.2d6307205b931p-44}},
    {0x1.642c8p-1, {0x1.739d8f6bbdp-2, 0x1.034e73d0d4b01p-45}},
    {0x1.623fap-1, {0x1.792a6b7dd5p-2, -0x1.3040f74d3b49bp-44}},
    {0x1.60581p-1, {0x1.7eaf95382bp-2, 0x1.13f25d502e907p-45}},
    {0x1.5e75cp-1, {0x1.842d10a1e9p-2, -0x1.cb5b63e3f7b6ap-45}},
    {0x1.5c988p-1, {0x1.89a3406c14p-2, 0x1.6d5ad3e195ddfp-45}},
    {0x1.5ac05p-1, {0x1.8f11fc3366p-2, 0x1.74e7885c6fb9p-44}},
    {0x1.58ed2p-1, {0x1.94794ac211p-2, 0x1.e72e9374051fbp-44}},
    {0x1.571edp-1, {0x1.99d963517ep-2, 0x1.87ebab09884b7p-46}},
    {0x1.55555p-1, {0x1.9f324ecbfap-2, -0x1.6d0351074d0aep-44}},
    {0x1.53909p-1, {0x1.a48416ce5cp-2, -0x1.bdd9fffb5fc9ap-45}},
    {0x1.51d08p-1, {0x1.a9cec5a9a1p-2, -0x1.e59cadf158099p-44}},
    {0x1.5015p-1, {0x1.af12972478p-2, -0x1.dd3bb31998253p-44}},
    {0x1.4e5e1p-1, {0x1.b44f66bcc9p-2, 0x1.a48cb88800534p-46}},
    {0x1.4cab9p-1, {0x1.b985722931p-2, 0x1.4d1e5fd4fcf41p-44}},
    {0x1.4afd7p-1, {0x1.beb4c75a72p-2, -0x1.d788822152e25p-46}},
    {0x1.4953ap-1, {0x1.c3dd74fcdbp-2, -0x1.3b06263b14ed4p-45}},
    {0x1.47ae1p-1, {0x1.c8ff8a79aap-2, -0x1.1594f5a54d964p-44}},
    {0x1.460ccp-1, {0x1.ce1ae5b85fp-2, 0x1.375ededc08018p-44}},
    {0x1.446f8p-1, {0x1.d32ffbe00fp-2, -0x1.0a9e16cc89426p-46}},
    {0x1.42d66p-1, {0x1.d83e79d8a3p-2, -0x1.44beb85ef44a9p-48}},
    {0x1.41414p-1, {0x1.dd46a44c1cp-2, 0x1.302fb98efe7cap-44}},
    {0x1.3fb01p-1, {0x1.e2488e67c7p-2, -0x1.4a619fdeeb322p-45}},
    {0x1.3e22dp-1, {0x1.e744189d69p-2, -0x1.c2e721642c2edp-44}},
    {0x1.3c996p-1, {0x1.ec398aa469p-2, -0x1.26d156a06d358p-47}},
    {0x1.3b13bp-1, {0x1.f128f9fafp-2, 0x1.c32cd726419a2p-44}},
    {0x1.3991cp-1, {0x1.f61248a703p-2, -0x1.ac67ae6830d1ep-44}},
    {0x1.38138p-1, {0x1.faf58cf78fp-2, 0x1.9f6cd7e49d1ffp-45}},
    {0x1.3698ep-1, {0x1.ffd2de057fp-2, 0x1.293565f2c03ddp-44}},
    {0x1.3521dp-1, {0x1.025529da5dp-1, 0x1.ff8d38d265a88p-46}},
    {0x1.33ae4p-1, {0x1.04be035a928p-1, 0x1.db3009c15a2ddp-48}},
    {0x1.323e3p-1, {0x1.0723ed81cep-1, 0x1.8472d016ef6bcp-48}},
    {0x1.30d19p-1, {0x1.0986f515738p-1, -0x1.6f9b7012b52b1p-44}},
    {0x1.2f685p-1, {0x1.0be72742528p-1, 0x1.a35b4b6732f1ap-44}},
    {0x1.2e026p-1, {0x1.0e44919d1dp-1, -0x1.5ee48b5a18b2bp-44}},
    {0x1.2c9fbp-1, {0x1.109f4222d5p-1, -0x1.2c610c935a75cp-44}},
    {0x1.2b405p-1, {0x1.12f710793fp-1, 0x1.eec5fafe14fd3p-46}},
    {0x1.29e41p-1, {0x1.154c41af4d8p-1, -0x1.c5567052dc68dp-45}},
    {0x1.288bp-1, {0x1.179eadbd898p-1, 0x1.b0bfc6191a4b3p-45}},
    {0x1.27351p-1, {0x1.19ee63867c8p-1, 0x1.2f862d289914fp-44}},
    {0x1.25e22p-1, {0x1.1c3b8e3714p-1, -0x1.830361740d9efp-45}},
    {0x1.24925p-1, {0x1.1e85e9e704p-1, 0x1.881ef1acd30e3p-44}},
    {0x1.23456p-1, {0x1.20cdda592bp-1, -0x1.d42ca3a555a36p-45}},
    {0x1.21fb8p-1, {0x1.2312ff7becp-1, 0x1.294167f5ee619p-44}},
    {0x1.20b47p-1, {0x1.2555be498f8p-1, -0x1.699fde0d6ecd3p-48}},
    {0x1.1f704p-1, {0x1.2795ef289b8p-1, -0x1.ea8a3cbb0ba87p-44}},
    {0x1.1e2efp-1, {0x1.29d3868c2bp-1, 0x1.3a585e5a7efeep-45}},
    {0x1.1cf07p-1, {0x1.2c0e959449p-1, -0x1.e068983138cdfp-49}},
    {0x1.1bb4ap-1, {0x1.2e474aae4p-1, 0x1.9d402b0ed0a12p-44}},
    {0x1.1a7b9p-1, {0x1.307d7e34f1p-1, 0x1.510fde3fa65e5p-44}},
    {0x1.19454p-1, {0x1.32b1251122p-1, 0x1.7463eaebc2f85p-46}},
    {0x1.18118p-1, {0x1.34e28bd9cep-1, 0x1.e316eb9d83308p-45}},
    {0x1.16e07p-1, {0x1.37116db4748p-1, 0x1.4e2ae7eae7eecp-44}},
    {0x1.15b1ep-1, {0x1.393e1835628p-1, 0x1.fed4e598857f1p-44}},
    {0x1.1485fp-1, {0x1.3b68464p-1, -0x1.e960388dc2e7ep-44}},
    {0x1.135c8p-1, {0x1.3d9028a7158p-1, -0x1.eab7f79e3094fp-46}},
    {0x1.12359p-1, {0x1.3fb5b56d17p-1, -0x1.39296304bdf11p-46}},
    {0x1.11111p-1, {0x1.41d9008467p-1, 0x1.5f323263b6cf9p-44}},
    {0x1.0fefp-1, {0x1.43fa002f9dp-1, -0x1.88858d79b9f46p-45}},
    {0x1.0ecf5p-1, {0x1.4618c8e1c6p-1, 0x1.4cbd1646c7e6ep-45}},
    {0x1.0db21p-1, {0x1.483532bea88p-1, 0x1.4701e80bd9f8bp-44}},
    {0x1.0c971p-1, {0x1.4a4f8f5b04p-1, 0x1.201161b3930cp-48}},
    {0x1.0b7e7p-1, {0x1.4c67989ccfp-1, -0x1.afbe9724ff791p-45}},
    {0x1.0a681p-1, {0x1.4e7d825b758p-1, 0x1.db6e584d78782p-44}},
    {0x1.0953fp-1, {0x1.509143a0168p-1, 0x1.285bcceb9fba6p-45}},
    {0x1.08421p-1, {0x1.52a2d365bc8p-1, -0x1.2888c41afdca8p-44}},
    {0x1.07326p-1, {0x1.54b247b9998p-1, -0x1.b10b755d6d08cp-44}},
    {0x1.0624ep-1, {0x1.56bf97db3f8p-1, -0x1.f6df723ddf0eap-44}},
    {0x1.05198p-1, {0x1.58cada5cd78p-1, 0x1.8d3092f1083dbp-45}},
    {0x1.04104p-1, {0x1.5ad406c35ap-1, -0x1.8609ac955eca5p-46}},
    {0x1.03092p-1, {0x1.5cdb1486c18p-1, 0x1.7599e589012p-46}},
    {0x1.02041p-1, {0x1.5ee01ad2418p-1, 0x1.2ad860d808254p-44}},
    {0x1.0101p-1, {0x1.60e33144788p-1, 0x1.d194f928096cp-46}},
    {0x1p-1, {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45}},
};

// log(v) + extra * ln2 as an unnormalised sum high + low, for a finite v = high + low >= 2^-1021
// (|low| at most an ulp of high): within 2^-61 relative.
[[gnu::always_inline]] inline DoubleDouble LogParts(DoubleDouble v, int extra = 0) {
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & kFractionField) | 0x3FF0000000000000u);
  const LogRow& row = kLogTable[((bits >> 44 & 0xFF) + 1) >> 1];  // m's nearest j/128
  const double r = row.reciprocal;
  const DoubleDouble mParts = Split<21>(m);  // 32 and 21 bits
  // z = m r - 1 + (low / 2^k) r: the first product and difference are exact (a multiple of
  // 2^-52), and so is the second product (below 2^-32, a multiple of 2^-73); when it is the
  // larger, their sum is exact, so the fast sum is exact either way.
  DoubleDouble z = FastTwoSum(mParts.high * r - 1.0, mParts.low * r);
  z.low += v.low * PowerOfTwo(-exponent) * r;  // 0 for v.high >= 2^1023, when low is 0

  // log(1 + z) = h - h^2/2 + h^3 (1/3 - h/4 + ... - h^5/8) + low / (1 + h), h = z.high: h
  // apart, the terms in plain double (the largest, h^2/2 <= 2^-17, within 2^-70).
  const double h = z.high;
  const double h2 = h * h;
  const double poly = h2 * (-0.5 + h * ((1.0 / 3 - h * (1.0 / 4)) + h2 * (1.0 / 5 - h * (1.0 / 6)) +
                                        h2 * h2 * (1.0 / 7 - h * (1.0 / 8))));

  const int k = exponent + extra;
  const double head = k * kLn2High + row.minusLog.high;  // exact
  const DoubleDouble sum = TwoSum(head, h);
  const double low = sum.low + (k * kLn2Low + row.minusLog.low) + (poly + z.low * (1.0 - h));
  return {sum.high, low};
}

// log(v) + extra * ln2 rounded to double, for a finite v >= 1.
inline double RoundedLog(DoubleDouble v, int extra = 0) {
  const DoubleDouble parts = LogParts(v, extra);
  return parts.high + parts.low;
}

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
// Below this magnitude cosh, sinh, tanh and atanh are their Taylor series, in plain double:
// the terms past x (or 1) come to less than 2^-7 of the result.
constexpr double kSeriesArgument = 0x1p-3;
// Below this magnitude asinh is its series in plain double, likewise.
constexpr double kInverseSeriesArgument = 0x1p-4;
// Below this distance from 1, acosh(1 + t) is sqrt(2t) times a series in t.
constexpr double kNearOne = 0x1p-4;
// From this argument on acosh(x) and asinh(x) are log(2x -+ 1 / (x + sqrt(x^2 -+ 1))), the
// quotient in plain double.
constexpr double kFarFromOne = 4.0;
// From this argument on they are log(2x) plus a series in 1/x^2.
constexpr double kFarther = 16.0;
// From this argument on acosh(x) and asinh(x) are log(2x) to within 2^-66, absolutely.
constexpr double kLargeArgument = 0x1p32;
// From this magnitude on cosh and sinh exceed the largest double (they do so from about
// 710.476).
constexpr double kOverflowArgument = 711.0;
// From this magnitude on tanh takes e^2x in plain double.
constexpr double kTanHPlainExpArgument = 0.5;
// From this magnitude on tanh rounds to exactly 1 (it does so from about 19.06).
constexpr double kSaturationArgument = 22.0;

// 1 + d rounded to double, for 0 <= d < 2^-26. The doubles from 1 to 2 are 1 + n 2^-52: d 2^52
// is rounded to the integer n, and a tie between two of them is settled by d's low part, which
// the double-double sum 1 + d would drop (at 1 + 2^-53 + 2^-106, say).
inline double OnePlus(DoubleDouble d) {
  const double high = d.high * 0x1p52, low = d.low * 0x1p52;
  double n = (high + kRoundingShift) - kRoundingShift;  // to nearest, ties to even
  const double rest = high - n;                         // exact
  if (rest == 0.5 && low > 0) n += 1.0;
  if (rest == -0.5 && low < 0) n -= 1.0;
  return 1.0 + n * 0x1p-52;
}

// e^x / 2 for 40 <= x < 711, rounded: the infinity past the largest double.
inline double HalfExp(double x) {
  const ExpSum e = ExpOf(ReducedForExp(x));
  return Scaled(e.high + e.low, e.exponent - 1);
}


// ---- Hyperbolic functions ----------------------------------------------------------------

inline double CosH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kOverflowArgument) return kInfinity;  // the infinities included
  if (magnitude < kSmallArgument) return 1.0;
  const double square = magnitude * magnitude;
  if (magnitude < kCosHSeriesArgument) {
    // 1 + (x^2/2 + x^4/24 + x^6/720)
    const double rest = square * square * (1.0 / 24 + square * (1.0 / 720));
    return OnePlus(Add(TwoProduct(magnitude, 0.5 * magnitude), rest));
  }
  if (magnitude < kSeriesArgument) {
    // 1 + x^2/2 + ... + x^10/10!: the rest is below 2^-7, and within 2^-60 of 1.
    const double s2 = square * square;
    return 1.0 + square * ((0.5 + square * (1.0 / 24)) +
                           s2 * ((1.0 / 720 + square * (1.0 / 40320)) + s2 * (1.0 / 3628800)));
  }
  if (magnitude >= kNegligibleReciprocal) return HalfExp(magnitude);
  return HalfSum(magnitude, 1.0);
}

inline double SinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kOverflowArgument) return std::copysign(kInfinity, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude + magnitude * magnitude * magnitude / 6.0;
  } else if (magnitude < kSeriesArgument) {
    // x + x^3/3! + ... + x^11/11!
    const double y = magnitude * magnitude, y2 = y * y;
    result = magnitude + magnitude * y *
                             ((1.0 / 6 + y * (1.0 / 120)) +
                              y2 * ((1.0 / 5040 + y * (1.0 / 362880)) + y2 * (1.0 / 39916800)));
  } else if (magnitude < 1.0) {
    // (t + t / (t + 1)) / 2 with t = e^x - 1: no cancellation.
    const DoubleDouble t = ExpM1(magnitude);
    result = 0.5 * Add(t, Divide(t, Add(t, 1.0))).high;
  } else if (magnitude < kNegligibleReciprocal) {
    result = HalfSum(magnitude, -1.0);
  } else {
    result = HalfExp(magnitude);
  }
  return std::copysign(result, value);
}

inline double TanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= kSaturationArgument) return std::copysign(1.0, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude - magnitude * magnitude * magnitude / 3.0;
  } else if (magnitude < kSeriesArgument) {
    // x - x^3/3 + 2x^5/15 - ... + 6404582x^17/10854718875
    const double y = magnitude * magnitude, y2 = y * y;
    const double low = (-1.0 / 3 + y * (2.0 / 15)) + y2 * (-17.0 / 315 + y * (62.0 / 2835));
    const double high = (-1382.0 / 155925 + y * (21844.0 / 6081075)) +
                        y2 * (-929569.0 / 638512875 + y * (6404582.0 / 10854718875));
    result = magnitude + magnitude * y * (low + y2 * y2 * high);
  } else if (magnitude < kTanHPlainExpArgument) {
    // t / (t + 2) with t = e^2x - 1.
    const DoubleDouble t = ExpM1(2.0 * magnitude);
    result = Divide(t, Add(t, 2.0)).high;
  } else {
    // Likewise, e^2x in plain double: 2^k T - 1 is exact (k >= 0), and t >= e - 1 keeps its
    // relative error within 2^-56.
    const DoubleDouble e = Unscaled(ExpOf(ReducedForExp(2.0 * magnitude)));
    const DoubleDouble t = TwoSum(e.high - 1.0, e.low);
    result = Divide(t, Add(t, 2.0)).high;
  }
  return std::copysign(result, value);
}

// log(x + sqrt(w + wLow)) for w + wLow within 2^-104 of x^2 - 1 or x^2 + 1 (1/8 < w < 32,
// |wLow| within an ulp or two of w): the root to about 2^-104 by one Newton step. The log
// starts from x + sqrt(w) rounded while the low parts are worked out beside it.
inline double LogOfSumWithRoot(double x, double w, double wLow) {
  const double root = std::sqrt(w);
  const DoubleDouble square = TwoProduct(root, root);
  const double rootLow = (((w - square.high) - square.low) + wLow) * (0.5 / root);
  const DoubleDouble sum = TwoSum(x, root);
  return RoundedLog({sum.high, sum.low + rootLow});
}

// log(2x + sign / (x + sqrt(x^2 + sign))) for 4 <= x < 2^32: acosh (sign -1) and asinh (+1).
// The quotient, below 1/7 of 2x, is within 2^-51.5 relative, so the sum within 2^-57.
inline double LogOfTwiceLess(double x, double sign) {
  const double reciprocal = sign / (x + std::sqrt(x * x + sign));
  return RoundedLog(FastTwoSum(2.0 * x, reciprocal));
}

// log(2x) - (w/4 + 3w^2/32 + 5w^3/96 + ...) with w = -sign / x^2, for 16 <= x < 2^32: acosh
// (sign -1, w = 1/x^2) and asinh (sign +1, the signs alternating). |w| <= 2^-8, the series to
// w^6 (the next term is below 2^-62): no square root, and the log apart from the rest.
inline double LogOfTwicePlusSeries(double x, double sign) {
  const DoubleDouble twice = LogParts({x, 0.0}, 1);
  const double w = -sign / (x * x);
  const double w2 = w * w;
  const double series = (0.25 + w * (3.0 / 32)) + w2 * ((5.0 / 96 + w * (35.0 / 1024)) +
                                                        w2 * (63.0 / 2560 + w * (77.0 / 4096)));
  return twice.high + (twice.low - w * series);
}

// log(x + sqrt(x^2 + sign)) for x >= 4, finite: acosh (sign -1) and asinh (+1). From 2^32 on
// it rounds as log(2x).
inline double LogOfTwiceFar(double x, double sign) {
  if (x >= kLargeArgument) return RoundedLog({x, 0.0}, 1);  // log(2x)
  if (x >= kFarther) return LogOfTwicePlusSeries(x, sign);
  return LogOfTwiceLess(x, sign);
}

inline double ACosH(double value) {
  if (HoldsNaN(value)) return value;
  if (value < 1.0) return kNaN;
  if (value == 1.0) return 0.0;
  if (value == kInfinity) return kInfinity;
  if (value >= kFarFromOne) return LogOfTwiceFar(value, -1.0);
  const double t = value - 1.0;  // exact
  if (t < kNearOne) {
    // sqrt(2t) (1 - t/12 + 3t^2/160 - ...), the series to t^11 (the next term is below 2^-67),
    // the root to 106 bits.
    const double root = std::sqrt(2.0 * t);
    const DoubleDouble square = TwoProduct(root, root);
    const double rootLow = ((2.0 * t - square.high) - square.low) * (0.5 / root);
    const double t2 = t * t, t4 = t2 * t2;
    const double series =
        t *
        (((-1.0 / 12 + t * (3.0 / 160)) + t2 * (-5.0 / 896 + t * (35.0 / 18432))) +
         t4 * ((-63.0 / 90112 + t * (231.0 / 851968)) +
               t2 * (-143.0 / 1310720 + t * (6435.0 / 142606336))) +
         t4 * t4 *
             ((-12155.0 / 637534208 + t * (46189.0 / 5637144576)) + t2 * (-88179.0 / 24696061952)));
    return root + (rootLow + root * series);
  }
  // log(x + sqrt((x + 1) t)): the bits of x - 1 are kept.
  const DoubleDouble xPlusOne = TwoSum(value, 1.0);
  const DoubleDouble product = TwoProduct(xPlusOne.high, t);
  return LogOfSumWithRoot(value, product.high, product.low + xPlusOne.low * t);
}

inline double ASinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude < kTinyArgument) return value;  // sign included, -0.0 too
  if (magnitude == kInfinity) return value;
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude - magnitude * magnitude * magnitude / 6.0;
  } else if (magnitude < kInverseSeriesArgument) {
    // x - x^3/6 + 3x^5/40 - ... - 143x^15/10240
    const double y = magnitude * magnitude, y2 = y * y;
    const double series = ((-1.0 / 6 + y * (3.0 / 40)) + y2 * (-5.0 / 112 + y * (35.0 / 1152))) +
                          y2 * y2 * ((-63.0 / 2816 + y * (231.0 / 13312)) + y2 * (-143.0 / 10240));
    result = magnitude + magnitude * y * series;
  } else if (magnitude < kFarFromOne) {
    // log(x + sqrt(x^2 + 1))
    const DoubleDouble square = TwoProduct(magnitude, magnitude);
    const DoubleDouble w = TwoSum(square.high, 1.0);
    result = LogOfSumWithRoot(magnitude, w.high, w.low + square.low);
  } else {
    result = LogOfTwiceFar(magnitude, 1.0);
  }
  return std::copysign(result, value);
}

inline double ATanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude < kTinyArgument) return value;
  if (magnitude > 1.0) return kNaN;
  if (magnitude == 1.0) return std::copysign(kInfinity, value);
  double result;
  if (magnitude < kSmallArgument) {
    result = magnitude + magnitude * magnitude * magnitude / 3.0;
  } else if (magnitude < kSeriesArgument) {
    // x + x^3/3 + x^5/5 + ... + x^19/19
    const double y = magnitude * magnitude, y2 = y * y, y4 = y2 * y2;
    const double series =
        ((1.0 / 3 + y * (1.0 / 5)) + y2 * (1.0 / 7 + y * (1.0 / 9))) +
        y4 * (((1.0 / 11 + y * (1.0 / 13)) + y2 * (1.0 / 15 + y * (1.0 / 17))) + y4 * (1.0 / 19));
    result = magnitude + magnitude * y * series;
  } else {
    // log((1 + x) / (1 - x)) / 2, both sums kept whole.
    const DoubleDouble plus = LogParts(TwoSum(1.0, magnitude));
    const DoubleDouble minus = LogParts(TwoSum(1.0, -magnitude));
    const DoubleDouble difference = TwoSum(plus.high, -minus.high);
    result = 0.5 * (difference.high + (difference.low + (plus.low - minus.low)));
  }
  return std::copysign(result, value);
}

}  // namespace bench::within_one_ulp
// clang-format on
