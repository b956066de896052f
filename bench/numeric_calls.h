// What the hyperbolic benchmark and its timing program both measure, per function: the method
// as the host calls it (the function the stand-in host's registry holds), the implementation
// it replaced (the same edge rules, then the C library's function: today's call), and the C
// library's function alone, the yardstick. Each is called through a function pointer over the
// same arguments, so that none is inlined into the loop.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/shared_host.h"
#include "plugin/plugin.h"

namespace bench {

using Unary = double (*)(double);

// ---- The implementation the plug-in had: its edge rules, then the C library ----------------

namespace before {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double CosH(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) >= 711.0) return kInfinity;
  return std::cosh(x);
}
inline double SinH(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) >= 711.0) return std::copysign(kInfinity, x);
  return std::sinh(x);
}
inline double TanH(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) >= 22.0) return std::copysign(1.0, x);
  return std::tanh(x);
}
inline double ACosH(double x) {
  if (std::isnan(x)) return x;
  if (x < 1.0) return kNaN;
  if (x == 1.0) return 0.0;
  if (x == kInfinity) return kInfinity;
  return std::acosh(x);
}
inline double ASinH(double x) {
  if (std::isnan(x)) return x;
  if (std::fabs(x) < 0x1p-52) return x;
  return std::asinh(x);
}
inline double ATanH(double x) {
  if (std::isnan(x)) return x;
  const double magnitude = std::fabs(x);
  if (magnitude < 0x1p-52) return x;
  if (magnitude > 1.0) return kNaN;
  if (magnitude == 1.0) return std::copysign(kInfinity, x);
  return std::atanh(x);
}

}  // namespace before

// ---- The arguments ---------------------------------------------------------------------------

inline constexpr size_t kArgumentCount = 1024;

// sign * 2^e * (1 + f), e uniform in [low, high], the same numbers at every run.
inline std::vector<double> SpreadArguments(int low, int high, bool bothSigns, double offset,
                                           uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> arguments;
  for (size_t i = 0; i < kArgumentCount; ++i) {
    const int e = low + static_cast<int>(random() % static_cast<uint64_t>(high - low + 1));
    const double fraction = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
    double value = std::ldexp(fraction, e);
    if (bothSigns && (random() & 1) != 0) value = -value;
    arguments.push_back(offset + value);
  }
  return arguments;
}

struct Hyperbolic {
  const char* name;
  Unary before;   // today's call
  Unary library;  // the yardstick
  std::vector<double> arguments;
};

// Magnitudes spread over the binades where each function does its work: 2^-30 to 2^9 for
// CosH and SinH, 2^-30 to 2^4 for TanH, 1 + 2^-40 to 1 + 2^30 for ACosH, 2^-30 to 2^30 for
// ASinH, 2^-30 to 2^-1 for ATanH.
inline std::vector<Hyperbolic> HyperbolicFunctions() {
  return {
      {"CosH", before::CosH, [](double x) { return std::cosh(x); },
       SpreadArguments(-30, 9, true, 0.0, 1)},
      {"SinH", before::SinH, [](double x) { return std::sinh(x); },
       SpreadArguments(-30, 9, true, 0.0, 2)},
      {"TanH", before::TanH, [](double x) { return std::tanh(x); },
       SpreadArguments(-30, 4, true, 0.0, 3)},
      {"ACosH", before::ACosH, [](double x) { return std::acosh(x); },
       SpreadArguments(-40, 30, false, 1.0, 4)},
      {"ASinH", before::ASinH, [](double x) { return std::asinh(x); },
       SpreadArguments(-30, 30, true, 0.0, 5)},
      {"ATanH", before::ATanH, [](double x) { return std::atanh(x); },
       SpreadArguments(-30, -1, true, 0.0, 6)},
  };
}

// The stand-in host with the plug-in loaded, for the whole run.
inline host::Host& NumericHost() { return host::SharedHost(&REALPluginMain); }

// The function the host's registry holds for the global method `name`, as the host calls it.
inline Unary RegisteredFunction(const char* name) {
  return host::GlobalFunction<Unary>(NumericHost(), name);
}

// Every argument through `f` once; the sum keeps the calls from being dropped.
inline double CallEach(Unary f, const std::vector<double>& arguments) {
  double sum = 0;
  for (double x : arguments) sum += f(x);
  return sum;
}

}  // namespace bench
