// CosH, SinH, TanH, ACosH, ASinH and ATanH of the plug-in, called through the stand-in host as
// the host calls them, against MPFR on random arguments, a region at a time (each path of each
// function): the largest error seen, in ulps of the exact value (a fraction: 0.5 is the best a
// double can do), and how many results are not the correctly rounded double. Fails when an
// error reaches 1 ulp.
//
//   hyperbolic_sweep [COUNT]      COUNT arguments per region (10,000 by default)
//
// The arguments come from a fixed seed per region: the same COUNT gives the same arguments.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/shared_host.h"

extern "C" void REALPluginMain(void* (*resolver)(const char* name));

namespace {

using Method = double (*)(double);

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The arguments offset + sign * 2^e * (1 + f): e uniform in [lowBinade, highBinade), f random
// bits, the sign random when bothSigns.
struct Region {
  const char* method;
  MpfrFunction reference;
  int lowBinade, highBinade;
  double offset;
  bool bothSigns;
};

constexpr Region kRegions[] = {
    {"CosH", mpfr_cosh, -30, -13, 0.0, true},   {"CosH", mpfr_cosh, -13, -3, 0.0, true},
    {"CosH", mpfr_cosh, -3, 0, 0.0, true},      {"CosH", mpfr_cosh, 0, 6, 0.0, true},
    {"CosH", mpfr_cosh, 6, 10, 0.0, true},      {"SinH", mpfr_sinh, -30, -13, 0.0, true},
    {"SinH", mpfr_sinh, -13, -3, 0.0, true},    {"SinH", mpfr_sinh, -3, 0, 0.0, true},
    {"SinH", mpfr_sinh, 0, 6, 0.0, true},       {"SinH", mpfr_sinh, 6, 10, 0.0, true},
    {"TanH", mpfr_tanh, -30, -3, 0.0, true},    {"TanH", mpfr_tanh, -3, -1, 0.0, true},
    {"TanH", mpfr_tanh, -1, 5, 0.0, true},      {"ACosH", mpfr_acosh, -52, -4, 1.0, false},
    {"ACosH", mpfr_acosh, -4, 2, 1.0, false},   {"ACosH", mpfr_acosh, 2, 4, 0.0, false},
    {"ACosH", mpfr_acosh, 4, 32, 0.0, false},   {"ACosH", mpfr_acosh, 32, 1024, 0.0, false},
    {"ASinH", mpfr_asinh, -30, -4, 0.0, true},  {"ASinH", mpfr_asinh, -4, 2, 0.0, true},
    {"ASinH", mpfr_asinh, 2, 4, 0.0, true},     {"ASinH", mpfr_asinh, 4, 32, 0.0, true},
    {"ASinH", mpfr_asinh, 32, 1024, 0.0, true}, {"ATanH", mpfr_atanh, -30, -3, 0.0, true},
    {"ATanH", mpfr_atanh, -3, 0, 0.0, true},
};

struct Worst {
  double ulps = 0, argument = 0;
  long notCorrectlyRounded = 0;
};

// |result - exact| in ulps of the double nearest the exact value (exact: 300 bits).
double ErrorInUlps(double result, mpfr_srcptr exact, mpfr_ptr scratch) {
  mpfr_sub_d(scratch, exact, result, MPFR_RNDN);
  mpfr_abs(scratch, scratch, MPFR_RNDN);
  const long ulpExponent = std::max<long>(mpfr_get_exp(exact) - 53, -1074);
  mpfr_mul_2si(scratch, scratch, -ulpExponent, MPFR_RNDN);
  return mpfr_get_d(scratch, MPFR_RNDN);
}

Worst Sweep(const Region& region, Method function, long count, uint64_t seed, mpfr_ptr x,
            mpfr_ptr exact, mpfr_ptr scratch) {
  std::mt19937_64 random(seed);
  Worst worst;
  for (long i = 0; i < count; ++i) {
    const int binade =
        region.lowBinade +
        static_cast<int>(random() % static_cast<uint64_t>(region.highBinade - region.lowBinade));
    double argument = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, binade);
    if (region.bothSigns && (random() & 1) != 0) argument = -argument;
    argument += region.offset;
    const double result = function(argument);
    mpfr_set_d(x, argument, MPFR_RNDN);
    region.reference(exact, x, MPFR_RNDN);
    if (!mpfr_number_p(exact) || mpfr_zero_p(exact)) continue;  // the edges: the table's part
    const double rounded = mpfr_get_d(exact, MPFR_RNDN);
    if (std::isinf(rounded)) continue;
    if (result != rounded) ++worst.notCorrectlyRounded;
    const double ulps = ErrorInUlps(result, exact, scratch);
    if (ulps > worst.ulps) worst = {ulps, argument, worst.notCorrectlyRounded};
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 10000;
  if (argc > 2 || count <= 0) {
    std::fprintf(stderr, "usage: hyperbolic_sweep [COUNT]\n");
    return 2;
  }
  host::Host h;
  h.Load(&REALPluginMain);
  mpfr_t x, exact, scratch;
  mpfr_init2(x, 53);
  mpfr_init2(exact, 300);
  mpfr_init2(scratch, 300);
  bool failed = false;
  uint64_t seed = 1;
  for (const Region& region : kRegions) {
    const Worst worst = Sweep(region, host::GlobalFunction<Method>(h, region.method), count, seed++,
                              x, exact, scratch);
    std::printf("%-5s %s2^[%d, %d)%s: worst %.6f ulp at %.17g, %ld of %ld not correctly rounded\n",
                region.method, region.offset != 0 ? "1 + " : "", region.lowBinade,
                region.highBinade, region.bothSigns ? ", both signs" : "", worst.ulps,
                worst.argument, worst.notCorrectlyRounded, count);
    failed = failed || worst.ulps >= 1.0;
  }
  mpfr_clear(x);
  mpfr_clear(exact);
  mpfr_clear(scratch);
  return failed ? 1 : 0;
}
