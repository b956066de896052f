// The hard cases of the numeric functions: the arguments whose exact result lies nearest a
// midpoint between two doubles, where a correctly rounded function is put to the test. For each
// function of reference::kNumericFunctions it scans, with MPFR at 256 bits, the doubles on both
// sides of every point where the plug-in's kernels switch (and of 1 for ACosH and ATanH), and
// random arguments from the binades where the function does its work; it keeps the `kKept`
// nearest a midpoint and prints them as rows of tests/data/numeric_table.txt, each after a
// comment with its distance from the midpoint.
//
//   numeric_hard_cases >> tests/data/numeric_table.txt   (after numeric_table > ...; see there)
//   numeric_hard_cases FUNCTION                           one function only
//
// Fixed seeds and counts: the same program prints the same rows.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "reference/numeric_arguments.h"
#include "reference/numeric_mpfr.h"

namespace {

constexpr int kPrecision = 256;
constexpr size_t kKept = 24;               // rows per function
constexpr int kNeighbours = 1 << 15;       // scanned on each side of a switch point
constexpr int kRandomArguments = 1 << 18;  // drawn per function

struct Search {
  const char* method;
  std::vector<double> switches;  // the kernels' switch points, positive
  int lowBinade, highBinade;     // the random draw
  double offset;
};

// The points where the fast paths and the accurate paths change formula, and the binades of
// each function's work (methods/numeric_hyperbolic.h, numeric_hyperbolic.cpp).
const Search kSearches[] = {
    {"CosH", {0x1p-26, 0x1p-3, 40.0, 64.0, 710.0}, -26, 9, 0.0},
    {"SinH", {0x1p-26, 0x1p-3, 40.0, 64.0, 710.0}, -26, 9, 0.0},
    {"TanH", {0x1p-300, 0x1p-26, 0x1p-3, 0.5, 19.0}, -30, 4, 0.0},
    {"ACosH", {1.0, 1.0625, 1.5, 4.0, 16.0, 0x1p32, 0x1p60}, -52, 10, 1.0},
    {"ASinH", {0x1p-26, 0x1p-4, 0.5, 4.0, 16.0, 0x1p32, 0x1p60}, -26, 64, 0.0},
    {"ATanH", {0x1p-300, 0x1p-26, 0x1p-3, 0.5, 1.0}, -30, -1, 0.0},
};

struct Candidate {
  double argument;
  double distance;  // from the nearest midpoint, in ulps of the result
};

// |f(x) 2^(53 - e) mod 1 - 1/2| for the exact f(x) in [2^(e-1), 2^e): 0 at a midpoint. 1 (the
// farthest) for exact, infinite or subnormal results.
double MidpointDistance(reference::MpfrFunction f, double argument, mpfr_ptr x, mpfr_ptr y,
                        mpfr_ptr scratch) {
  mpfr_set_d(x, argument, MPFR_RNDN);
  f(y, x, MPFR_RNDN);
  if (!mpfr_regular_p(y)) return 1.0;
  const mpfr_exp_t e = mpfr_get_exp(y);
  if (e < -1021 || e > 1024) return 1.0;
  mpfr_abs(y, y, MPFR_RNDN);
  mpfr_mul_2si(y, y, 53 - e, MPFR_RNDN);  // in [2^52, 2^53): ulps
  mpfr_frac(scratch, y, MPFR_RNDN);
  mpfr_sub_d(scratch, scratch, 0.5, MPFR_RNDN);
  return std::fabs(mpfr_get_d(scratch, MPFR_RNDN));
}

void Consider(std::vector<Candidate>& kept, Candidate c) {
  if (c.distance == 0.0) return;  // an exact midpoint: a rounded argument of an exact case
  if (kept.size() == kKept && c.distance >= kept.back().distance) return;
  for (const Candidate& k : kept) {
    if (k.argument == c.argument) return;
  }
  kept.push_back(c);
  std::sort(kept.begin(), kept.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  if (kept.size() > kKept) kept.pop_back();
}

void SearchFunction(const Search& search, reference::MpfrFunction f, uint64_t seed) {
  mpfr_t x, y, scratch;
  mpfr_init2(x, 53);
  mpfr_init2(y, kPrecision);
  mpfr_init2(scratch, kPrecision);
  std::vector<Candidate> kept;
  auto consider = [&](double argument) {
    Consider(kept, {argument, MidpointDistance(f, argument, x, y, scratch)});
  };
  for (double point : search.switches) {
    double up = point, down = point;
    for (int i = 0; i < kNeighbours; ++i) {
      consider(up);
      consider(down);
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, 0.0);
    }
  }
  std::mt19937_64 random(seed);
  for (int i = 0; i < kRandomArguments; ++i) {
    consider(reference::RandomInBinades(random, search.lowBinade, search.highBinade, false,
                                        search.offset));
  }
  std::printf(
      "# %s: the %zu arguments nearest a midpoint of %d near its switch points and %d "
      "random\n",
      search.method, kept.size(), 2 * kNeighbours * static_cast<int>(search.switches.size()),
      kRandomArguments);
  for (const Candidate& c : kept) {
    std::printf("# %s(%a): 2^%.1f ulp from a midpoint\n", search.method, c.argument,
                std::log2(c.distance));
    reference::PrintRow(search.method, c.argument, reference::Evaluate(f, c.argument));
  }
  mpfr_clear(x);
  mpfr_clear(y);
  mpfr_clear(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: numeric_hard_cases [FUNCTION]\n");
    return 2;
  }
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  bool found = false;
  uint64_t seed = 0x4A8D;
  for (const Search& search : kSearches) {
    ++seed;
    if (argc == 2 && std::strcmp(argv[1], search.method) != 0) continue;
    for (const reference::NumericFunction& f : reference::kNumericFunctions) {
      if (std::strcmp(f.method, search.method) == 0) SearchFunction(search, f.mpfr, seed);
    }
    found = true;
  }
  if (!found) {
    std::fprintf(stderr, "numeric_hard_cases: no function %s\n", argv[1]);
    return 2;
  }
  return 0;
}
