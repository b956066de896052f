// Numeric functions. All of them are pure: no host service, no state.
//
// The hyperbolic functions settle the edges of their domains first (NaN, the zeros, the
// infinities, the domain errors, overflow), as their users are promised, and compute the rest
// with kernels of their own (numeric_hyperbolic.h), not the C library's: the libraries the DLL
// meets (msvcrt.dll of whichever Windows runs it, Wine's, the runtime linked into it) differ,
// and some are thousands of ulps off. Every result is the correctly rounded double (round to
// nearest, ties to even), the same bits in every build.
#include "methods/numeric.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#include "methods/numeric_hyperbolic.h"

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

}  // namespace

// ---- Hyperbolic functions ----------------------------------------------------------------
//
// Each settles its edges here (NaN back with its payload, the zeros, the infinities, the domain
// errors, overflow, the arguments whose result rounds to the argument or to 1), then takes the
// fast path's result where its rounding test decides, else the accurate path's.

namespace {

using numeric::Rounding;

// The fast result where the test decides it, else the accurate one.
template <Rounding (*Fast)(double), double (*Accurate)(double)>
double CorrectlyRounded(double magnitude) {
  const Rounding r = Fast(magnitude);
  return r.decided ? r.value : Accurate(magnitude);
}

// From this magnitude on cosh and sinh exceed the largest double (they do so from about
// 710.476).
constexpr double kOverflowArgument = 711.0;
// From this magnitude on tanh rounds to exactly 1 (it does so from about 19.06).
constexpr double kSaturationArgument = 22.0;
// Below this magnitude asinh(x) and atanh(x) come back as x itself.
constexpr double kTinyArgument = 0x1p-52;

}  // namespace

double CosH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = numeric::Magnitude(value);
  if (magnitude >= kOverflowArgument) return kInfinity;  // the infinities included
  if (magnitude < numeric::kSmallArgument) return 1.0;
  return CorrectlyRounded<numeric::FastCosH, numeric::AccurateCosH>(magnitude);
}
constexpr char kCosHDeclaration[] = "CosH(value as double) as double";

double SinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = numeric::Magnitude(value);
  if (magnitude >= kOverflowArgument) return std::copysign(kInfinity, value);
  if (magnitude < numeric::kSmallArgument) return value;  // -0.0 included
  return std::copysign(CorrectlyRounded<numeric::FastSinH, numeric::AccurateSinH>(magnitude),
                       value);
}
constexpr char kSinHDeclaration[] = "SinH(value as double) as double";

double TanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = numeric::Magnitude(value);
  if (magnitude >= kSaturationArgument) return std::copysign(1.0, value);
  if (magnitude < numeric::kTinyCubeArgument) return value;
  return std::copysign(CorrectlyRounded<numeric::FastTanH, numeric::AccurateTanH>(magnitude),
                       value);
}
constexpr char kTanHDeclaration[] = "TanH(value as double) as double";

double ACosH(double value) {
  if (HoldsNaN(value)) return value;
  if (value < 1.0) return kNaN;
  if (value == 1.0) return 0.0;
  if (value == kInfinity) return kInfinity;
  return CorrectlyRounded<numeric::FastACosH, numeric::AccurateACosH>(value);
}
constexpr char kACosHDeclaration[] = "ACosH(value as double) as double";

double ASinH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = numeric::Magnitude(value);
  if (magnitude < numeric::kSmallArgument) return value;  // sign included, -0.0 too
  if (magnitude == kInfinity) return value;
  return std::copysign(CorrectlyRounded<numeric::FastASinH, numeric::AccurateASinH>(magnitude),
                       value);
}
constexpr char kASinHDeclaration[] = "ASinH(value as double) as double";

double ATanH(double value) {
  if (HoldsNaN(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude < kTinyArgument) return value;
  if (magnitude > 1.0) return kNaN;
  if (magnitude == 1.0) return std::copysign(kInfinity, value);
  return std::copysign(CorrectlyRounded<numeric::FastATanH, numeric::AccurateATanH>(magnitude),
                       value);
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

// n! for n from 0 to 58, each the product of 1 to n in ascending order, rounded to double at
// every step: exact up to 22!, then the rounding that this order gives. Made by the compiler,
// whose double arithmetic rounds as the processor's SSE2 does. Entry 59 is the 0 of every
// argument outside 0 to 58.
constexpr std::array<double, kLargestFactorialArgument + 2> kFactorials = [] {
  std::array<double, kLargestFactorialArgument + 2> table{};
  double product = 1.0;
  for (int32_t n = 0; n <= kLargestFactorialArgument; ++n) {
    if (n != 0) product *= static_cast<double>(n);
    table[static_cast<size_t>(n)] = product;
  }
  return table;
}();
static_assert(kFactorials[22] == 1124000727777607680000.0 && kFactorials[58] > 2.35e78 &&
              kFactorials[59] == 0.0);

// 0 outside 0 to 58: every such argument, read as unsigned, is above 58.
double Fac(int32_t value) {
  constexpr auto kOutside = static_cast<uint32_t>(kLargestFactorialArgument + 1);
  return kFactorials[std::min(static_cast<uint32_t>(value), kOutside)];
}
constexpr char kFacDeclaration[] = "Fac(value as integer) as double";

}  // namespace korrin
