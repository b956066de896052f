// The numeric methods where their contract fixes the result: IsNAN, IsFinite and Fac in full,
// the two fixed results, and for the six hyperbolic functions the edges alone (NaN, the
// infinities, the zeros, the domain bounds, and the ranges where the result is a fixed value).
// Between the edges the contract promises 1 ulp of the exact value, which is no model here.
#include <cmath>
#include <cstdint>
#include <limits>

#include "reference/model_families.h"

namespace korrin::reference::models {

namespace {

using Limits = std::numeric_limits<double>;
constexpr double kInf = Limits::infinity();

// The fields of a double, read from its bits: exponent bits 52 to 62, fraction bits 0 to 51.
uint64_t Exponent(double d) { return (BitsOf(d) >> 52) & 0x7FF; }
uint64_t Fraction(double d) { return BitsOf(d) & ((uint64_t{1} << 52) - 1); }
bool Negative(double d) { return (BitsOf(d) >> 63) != 0; }
bool IsNaNBits(double d) { return Exponent(d) == 0x7FF && Fraction(d) != 0; }
bool IsInfBits(double d) { return Exponent(d) == 0x7FF && Fraction(d) == 0; }
bool IsZeroBits(double d) { return Exponent(d) == 0 && Fraction(d) == 0; }

// |d| by clearing the sign: no arithmetic on a NaN.
double Magnitude(double d) { return FromBits(BitsOf(d) & ~(uint64_t{1} << 63)); }

std::optional<Expected> Exactly(double d) { return Expected{d, DoubleMatch::Bits}; }
std::optional<Expected> TheArgumentsNaN(double d) { return Expected{d, DoubleMatch::SameNaN}; }
std::optional<Expected> SomeNaN() { return Expected{Limits::quiet_NaN(), DoubleMatch::AnyNaN}; }
double Signed(double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// Arguments from which CosH and SinH pass the largest double: the contract says "about 710.5";
// from 711 on the result is infinite beyond doubt.
constexpr double kSurelyOverflows = 711.0;
constexpr double kTanHIsOne = 22.0;
const double kTiny = std::ldexp(1.0, -52);  // ASinH and ATanH give back anything smaller

std::optional<Expected> CosH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (IsZeroBits(x)) return Exactly(1.0);
  if (IsInfBits(x) || Magnitude(x) >= kSurelyOverflows) return Exactly(kInf);
  return std::nullopt;
}

std::optional<Expected> SinH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (IsZeroBits(x)) return Exactly(x);  // the zero's sign kept
  if (IsInfBits(x) || Magnitude(x) >= kSurelyOverflows) return Exactly(Signed(kInf, Negative(x)));
  return std::nullopt;
}

std::optional<Expected> TanH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (IsZeroBits(x)) return Exactly(x);
  if (IsInfBits(x) || Magnitude(x) >= kTanHIsOne) return Exactly(Signed(1.0, Negative(x)));
  return std::nullopt;
}

std::optional<Expected> ACosH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (x < 1.0) return SomeNaN();  // -infinity included
  if (x == 1.0) return Exactly(0.0);
  if (IsInfBits(x)) return Exactly(kInf);
  return std::nullopt;
}

std::optional<Expected> ASinH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (Magnitude(x) < kTiny) return Exactly(x);  // sign included
  if (IsInfBits(x)) return Exactly(x);
  return std::nullopt;
}

std::optional<Expected> ATanH(std::vector<ModelValue>& a) {
  const double x = DoubleAt(a, 0);
  if (IsNaNBits(x)) return TheArgumentsNaN(x);
  if (Magnitude(x) < kTiny) return Exactly(x);
  if (Magnitude(x) > 1.0) return SomeNaN();  // the infinities included
  if (Magnitude(x) == 1.0) return Exactly(Signed(kInf, Negative(x)));
  return std::nullopt;
}

std::optional<Expected> ExtendedStrToDouble(std::vector<ModelValue>&) {
  return Exactly(FromBits(0x7FFFFFFFE0000000u));  // single precision's 0x7FFFFFFF, widened
}

std::optional<Expected> DoubleToExtendedStr(std::vector<ModelValue>&) {
  return Expected{ModelNil{}};
}

std::optional<Expected> IsNAN(std::vector<ModelValue>& a) {
  return Expected{IsNaNBits(DoubleAt(a, 0))};
}

std::optional<Expected> IsFinite(std::vector<ModelValue>& a) {
  return Expected{Exponent(DoubleAt(a, 0)) != 0x7FF};
}

// 1 x 2 x ... x n in ascending order, in double precision; 0 outside 0 to 58.
std::optional<Expected> Fac(std::vector<ModelValue>& a) {
  const int32_t n = IntegerAt(a, 0);
  if (n < 0 || n > 58) return Exactly(0.0);
  volatile double product = 1.0;  // each step rounded to a double, whatever the compiler keeps
  for (int32_t k = 1; k <= n; ++k) product = product * static_cast<double>(k);
  return Exactly(product);
}

constexpr ModelRow kRows[] = {
    {"CosH(value as double) as double", &CosH},
    {"SinH(value as double) as double", &SinH},
    {"TanH(value as double) as double", &TanH},
    {"ACosH(value as double) as double", &ACosH},
    {"ASinH(value as double) as double", &ASinH},
    {"ATanH(value as double) as double", &ATanH},
    {"ExtendedStrToDouble(value as string) as double", &ExtendedStrToDouble},
    {"DoubleToExtendedStr(value as double) as string", &DoubleToExtendedStr},
    {"IsNAN(value as double) as boolean", &IsNAN},
    {"IsFinite(value as double) as boolean", &IsFinite},
    {"Fac(value as integer) as double", &Fac},
};

}  // namespace

std::span<const ModelRow> NumericModels() { return kRows; }

}  // namespace korrin::reference::models
