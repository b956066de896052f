// CosH, SinH, TanH, ACosH, ASinH and ATanH of the plug-in, called through the stand-in host as
// the host calls them (the plug-in loaded as the soak loads it), against MPFR on random
// arguments, a region at a time (each path of each function): how many results are not the
// correctly rounded double, the largest error seen in ulps of the exact value (0.5 is the best
// a double can do), and how often the accurate path ran (the kernels' own rounding test, asked
// apart). Fails when any result is misrounded.
//
//   hyperbolic_sweep [--plugin FILE] [--function NAME] [COUNT]
//       COUNT arguments per function (100,000 by default), shared evenly among its regions;
//       `hyperbolic_sweep 10000000` is the long run.
//
// The arguments come from a fixed seed per region: the same COUNT gives the same arguments.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "methods/numeric_hyperbolic.h"
#include "reference/numeric_arguments.h"
#include "reference/numeric_mpfr.h"

namespace {

namespace numeric = korrin::numeric;
using Method = double (*)(double);

// The function the host's registry holds for the global method `name`.
Method RegisteredFunction(const host::Host& h, const std::string& name) {
  const std::vector<const host::DecodedMethod*> methods = h.FindMethods("", name);
  if (methods.size() != 1) {
    std::fprintf(stderr, "hyperbolic_sweep: %s is not registered once\n", name.c_str());
    std::exit(2);
  }
  return host::detail::FunctionAt<Method>(methods[0]->function);
}

// Each function's fast path and where the method hands an argument to its kernels.
struct Kernel {
  const char* method;
  numeric::Rounding (*fast)(double);
  double from, below;  // magnitudes from `from` and below `below` reach the kernels
};

constexpr Kernel kKernels[] = {
    {"CosH", numeric::FastCosH, numeric::kSmallArgument, 711.0},
    {"SinH", numeric::FastSinH, numeric::kSmallArgument, 711.0},
    {"TanH", numeric::FastTanH, numeric::kTinyCubeArgument, 22.0},
    {"ACosH", numeric::FastACosH, 1.0, INFINITY},
    {"ASinH", numeric::FastASinH, numeric::kSmallArgument, INFINITY},
    {"ATanH", numeric::FastATanH, numeric::kTinyCubeArgument, 1.0},
};

// The arguments offset + sign * 2^e * (1 + f), e uniform in [lowBinade, highBinade].
struct Region {
  const char* method;
  int lowBinade, highBinade;
  double offset;
  bool bothSigns;
};

constexpr Region kRegions[] = {
    {"CosH", -30, -14, 0.0, true}, {"CosH", -13, -4, 0.0, true},   {"CosH", -3, -1, 0.0, true},
    {"CosH", 0, 5, 0.0, true},     {"CosH", 6, 9, 0.0, true},      {"SinH", -30, -14, 0.0, true},
    {"SinH", -13, -4, 0.0, true},  {"SinH", -3, -1, 0.0, true},    {"SinH", 0, 5, 0.0, true},
    {"SinH", 6, 9, 0.0, true},     {"TanH", -30, -4, 0.0, true},   {"TanH", -3, -2, 0.0, true},
    {"TanH", -1, 4, 0.0, true},    {"ACosH", -52, -5, 1.0, false}, {"ACosH", -4, 1, 1.0, false},
    {"ACosH", 2, 3, 0.0, false},   {"ACosH", 4, 31, 0.0, false},   {"ACosH", 32, 1023, 0.0, false},
    {"ASinH", -30, -5, 0.0, true}, {"ASinH", -4, 1, 0.0, true},    {"ASinH", 2, 3, 0.0, true},
    {"ASinH", 4, 31, 0.0, true},   {"ASinH", 32, 1023, 0.0, true}, {"ATanH", -30, -4, 0.0, true},
    {"ATanH", -3, -1, 0.0, true},
};

struct Tally {
  long count = 0, misrounded = 0, accurate = 0;
  double worstUlps = 0, worstArgument = 0;
};

// |result - exact| in ulps of the double nearest the exact value (exact: 300 bits).
double ErrorInUlps(double result, mpfr_srcptr exact, mpfr_ptr scratch) {
  mpfr_sub_d(scratch, exact, result, MPFR_RNDN);
  mpfr_abs(scratch, scratch, MPFR_RNDN);
  const long ulpExponent = std::max<long>(mpfr_get_exp(exact) - 53, -1074);
  mpfr_mul_2si(scratch, scratch, -ulpExponent, MPFR_RNDN);
  return mpfr_get_d(scratch, MPFR_RNDN);
}

Tally Sweep(const Region& region, Method function, const Kernel& kernel,
            reference::MpfrFunction mpfr, long count, uint64_t seed) {
  mpfr_t x, exact, scratch;
  mpfr_init2(x, 53);
  mpfr_init2(exact, 300);
  mpfr_init2(scratch, 300);
  std::mt19937_64 random(seed);
  Tally t;
  for (long i = 0; i < count; ++i) {
    const double argument = reference::RandomInBinades(random, region.lowBinade, region.highBinade,
                                                       region.bothSigns, region.offset);
    const double result = function(argument);
    const double magnitude = std::fabs(argument);
    if (magnitude >= kernel.from && magnitude < kernel.below && magnitude != kernel.from &&
        !kernel.fast(magnitude).decided) {
      ++t.accurate;
    }
    ++t.count;
    const double rounded = reference::Evaluate(mpfr, argument).value;
    if (std::bit_cast<uint64_t>(result) != std::bit_cast<uint64_t>(rounded)) ++t.misrounded;
    mpfr_set_d(x, argument, MPFR_RNDN);
    mpfr(exact, x, MPFR_RNDN);
    if (!mpfr_regular_p(exact) || std::isinf(rounded)) continue;
    const double ulps = ErrorInUlps(result, exact, scratch);
    if (ulps > t.worstUlps) {
      t.worstUlps = ulps;
      t.worstArgument = argument;
    }
  }
  mpfr_clear(x);
  mpfr_clear(exact);
  mpfr_clear(scratch);
  return t;
}

int Usage() {
  std::fprintf(stderr, "usage: hyperbolic_sweep [--plugin FILE] [--function NAME] [COUNT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = KORRIN_SWEEP_PLUGIN;
  const char* only = nullptr;
  long count = 100000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
      plugin = argv[++i];
    } else if (std::strcmp(argv[i], "--function") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      char* end = nullptr;
      count = std::strtol(argv[i], &end, 10);
      if (*end != '\0' || count <= 0) return Usage();
    }
  }
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  host::Host h;
  std::string error;
  if (!h.LoadLibraryFile(plugin, &error)) {
    std::fprintf(stderr, "hyperbolic_sweep: %s: %s\n", plugin.c_str(), error.c_str());
    return 2;
  }
  long misrounded = 0;
  uint64_t seed = 1;
  for (const reference::NumericFunction& f : reference::kNumericFunctions) {
    if (only != nullptr && std::strcmp(only, f.method) != 0) {
      for (const Region& region : kRegions) seed += std::strcmp(region.method, f.method) == 0;
      continue;
    }
    const Kernel* kernel = nullptr;
    for (const Kernel& k : kKernels) kernel = std::strcmp(k.method, f.method) == 0 ? &k : kernel;
    long regions = 0;
    for (const Region& region : kRegions) regions += std::strcmp(region.method, f.method) == 0;
    Tally total;
    for (const Region& region : kRegions) {
      if (std::strcmp(region.method, f.method) != 0) continue;
      const Tally t =
          Sweep(region, RegisteredFunction(h, f.method), *kernel, f.mpfr, count / regions, seed++);
      std::printf(
          "%-5s %s2^[%d, %d]%s: %ld misrounded of %ld, worst %.6f ulp at %.17g; "
          "accurate path %ld times (%.4f%%)\n",
          f.method, region.offset != 0 ? "1 + " : "", region.lowBinade, region.highBinade,
          region.bothSigns ? ", both signs" : "", t.misrounded, t.count, t.worstUlps,
          t.worstArgument, t.accurate,
          100.0 * static_cast<double>(t.accurate) / static_cast<double>(t.count));
      total.count += t.count;
      total.misrounded += t.misrounded;
      total.accurate += t.accurate;
    }
    std::printf("%-5s all: %ld misrounded of %ld; accurate path %ld times (%.4f%%)\n", f.method,
                total.misrounded, total.count, total.accurate,
                100.0 * static_cast<double>(total.accurate) / static_cast<double>(total.count));
    std::fflush(stdout);
    misrounded += total.misrounded;
  }
  return misrounded == 0 ? 0 : 1;
}
