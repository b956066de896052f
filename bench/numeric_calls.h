// What the hyperbolic benchmark and its timing program both measure, per function: the method
// as the host calls it (the function the registry holds of the plug-in library loaded into the
// stand-in host, bench/timed_library.h); the plug-in's kernels
// before they were correctly rounded (within 1 ulp, bench/numeric_within_one_ulp.h); the C
// library's function behind the same edge rules; the C library's function alone; the accurate
// path alone, on the hard cases; and a function of the same calling convention that does no
// work, the floor under every figure. Each is called through a function pointer over the same
// arguments, so that none is inlined into the loop. Beside the times, how often the accurate
// path runs: on the uniform draw and on the table's hard cases.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/numeric_within_one_ulp.h"
#include "bench/timed_library.h"
#include "methods/numeric_hyperbolic.h"
#include "reference/numeric_arguments.h"

namespace bench {

using Unary = double (*)(double);
namespace numeric = korrin::numeric;

// ---- The C library's functions behind the plug-in's edge rules ---------------------------

namespace c_library_with_edges {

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

}  // namespace c_library_with_edges

// ---- The arguments ---------------------------------------------------------------------------

inline constexpr size_t kArgumentCount = 1024;

inline std::vector<double> SpreadArguments(int low, int high, bool bothSigns, double offset,
                                           uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> arguments;
  for (size_t i = 0; i < kArgumentCount; ++i) {
    arguments.push_back(reference::RandomInBinades(random, low, high, bothSigns, offset));
  }
  return arguments;
}

// The hard cases of tests/data/numeric_table.txt (found from this header's own path) for
// `method`: the arguments of the rows that reference/numeric_hard_cases.cpp found ("#
// CosH(0x1p-26): 2^-56.6 ulp from a midpoint").
inline std::vector<double> HardCases(const std::string& method) {
  const std::string here = __FILE__;
  const std::string table =
      here.substr(0, here.find_last_of("/\\") + 1) + "../tests/data/numeric_table.txt";
  std::ifstream file(table);
  if (!file) throw std::runtime_error("cannot read " + table);
  std::vector<double> arguments;
  const std::string prefix = "# " + method + "(";
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(prefix, 0) == 0 && line.find("from a midpoint") != std::string::npos) {
      arguments.push_back(std::strtod(line.c_str() + prefix.size(), nullptr));
    }
  }
  return arguments;
}

struct Hyperbolic {
  const char* name;
  Unary withinOneUlp;       // the kernels before correct rounding
  Unary cLibraryWithEdges;  // the C library behind the edge rules
  Unary cLibrary;           // the C library alone
  numeric::Rounding (*fast)(double);
  Unary accurate;      // on magnitudes the kernels take
  double from, below;  // the magnitudes the kernels take
  std::vector<double> arguments;
  std::vector<double> hardCases;
};

// Magnitudes spread over the binades where each function does its work: 2^-30 to 2^9 for
// CosH and SinH, 2^-30 to 2^4 for TanH, 1 + 2^-40 to 1 + 2^30 for ACosH, 2^-30 to 2^30 for
// ASinH, 2^-30 to 2^-1 for ATanH.
inline std::vector<Hyperbolic> HyperbolicFunctions() {
  namespace c = c_library_with_edges;
  namespace old = within_one_ulp;
  const double kInf = std::numeric_limits<double>::infinity();
  return {
      {"CosH", old::CosH, c::CosH, [](double x) { return std::cosh(x); }, numeric::FastCosH,
       numeric::AccurateCosH, numeric::kSmallArgument, 711.0, SpreadArguments(-30, 9, true, 0.0, 1),
       HardCases("CosH")},
      {"SinH", old::SinH, c::SinH, [](double x) { return std::sinh(x); }, numeric::FastSinH,
       numeric::AccurateSinH, numeric::kSmallArgument, 711.0, SpreadArguments(-30, 9, true, 0.0, 2),
       HardCases("SinH")},
      {"TanH", old::TanH, c::TanH, [](double x) { return std::tanh(x); }, numeric::FastTanH,
       numeric::AccurateTanH, numeric::kTinyCubeArgument, 22.0,
       SpreadArguments(-30, 4, true, 0.0, 3), HardCases("TanH")},
      {"ACosH", old::ACosH, c::ACosH, [](double x) { return std::acosh(x); }, numeric::FastACosH,
       numeric::AccurateACosH, 1.0, kInf, SpreadArguments(-40, 30, false, 1.0, 4),
       HardCases("ACosH")},
      {"ASinH", old::ASinH, c::ASinH, [](double x) { return std::asinh(x); }, numeric::FastASinH,
       numeric::AccurateASinH, numeric::kSmallArgument, kInf,
       SpreadArguments(-30, 30, true, 0.0, 5), HardCases("ASinH")},
      {"ATanH", old::ATanH, c::ATanH, [](double x) { return std::atanh(x); }, numeric::FastATanH,
       numeric::AccurateATanH, numeric::kTinyCubeArgument, 1.0,
       SpreadArguments(-30, -1, true, 0.0, 6), HardCases("ATanH")},
  };
}

// The magnitudes of `arguments` that the kernels take (past the methods' edges).
inline std::vector<double> KernelMagnitudes(const Hyperbolic& f,
                                            const std::vector<double>& arguments) {
  std::vector<double> magnitudes;
  for (double x : arguments) {
    const double m = std::fabs(x);
    if (m > f.from && m < f.below) magnitudes.push_back(m);
  }
  return magnitudes;
}

// The share of `arguments` whose fast result the rounding test leaves to the accurate path.
inline double AccurateShare(const Hyperbolic& f, const std::vector<double>& arguments) {
  size_t accurate = 0;
  for (double m : KernelMagnitudes(f, arguments)) accurate += f.fast(m).decided ? 0u : 1u;
  return arguments.empty() ? 0
                           : static_cast<double>(accurate) / static_cast<double>(arguments.size());
}

// A function of the methods' calling convention that does no work: the floor under a call.
inline double Bare(double x) { return x; }

// The function the loaded plug-in library's registry holds for the global method `name`, as the
// host calls it.
inline Unary RegisteredFunction(const char* name) {
  return host::FunctionAt<Unary>(RegisteredAddress(name));
}

// Every argument through `f` once; the sum keeps the calls from being dropped.
inline double CallEach(Unary f, const std::vector<double>& arguments) {
  double sum = 0;
  for (double x : arguments) sum += f(x);
  return sum;
}

}  // namespace bench
