// Correctly rounded reference values for the numeric functions CosH, SinH, TanH, ACosH, ASinH
// and ATanH, computed with MPFR (53-bit precision, the double exponent range, subnormals
// included, round to nearest), written as a table that tests/test_numeric.cpp checks the
// plug-in against, bit for bit. Its first rows name the functions; the hard cases found by
// reference/numeric_hard_cases.cpp follow the rows of this program.
//
//   numeric_table > tests/data/numeric_table.txt &&
//   numeric_hard_cases >> tests/data/numeric_table.txt   the table (what is committed)
//   numeric_table --kernel-constants                      the constants of methods/numeric_exp_log
//
// One row per line: the method, the argument's bits, the expected result's bits, and "=" where
// the result is exact (the edges of the domains: NaN, the zeros, the infinities, the domain
// errors, overflow, and the values such as CosH(0) that are exact) or "~" where it is rounded.
// A NaN argument expects itself back, a domain error the default quiet NaN 0x7FF8000000000000.
// The arguments come from a fixed seed: the same program writes the same table.
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "reference/numeric_arguments.h"
#include "reference/numeric_mpfr.h"

namespace {

using Limits = std::numeric_limits<double>;

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

using reference::Evaluate;
using reference::Rounded;

// ---- The arguments -----------------------------------------------------------------------

class Arguments {
 public:
  explicit Arguments(uint64_t seed) : random_(seed) {}

  void Add(double value) {
    if (std::isnan(value)) value = FromBits(Bits(value) | 0x0008000000000000u);  // quiet
    if (seen_.insert(Bits(value)).second) values_.push_back(value);
  }
  void AddBoth(double value) {
    Add(value);
    Add(-value);
  }
  // `value` and its `steps` neighbours on each side, both signs.
  void Around(double value, int steps) {
    AddBoth(value);
    double up = value, down = value;
    for (int i = 0; i < steps; ++i) {
      up = std::nextafter(up, Limits::infinity());
      down = std::nextafter(down, -Limits::infinity());
      AddBoth(up);
      AddBoth(down);
    }
  }
  // 2^e and its neighbours for every e in [low, high], and every `stride`-th e beyond down to
  // the subnormals and up to the largest binade.
  void PowersOfTwo(int low, int high, int stride) {
    for (int e = -1074; e <= 1023; ++e) {
      if ((e >= low && e <= high) || (e - low) % stride == 0) Around(std::ldexp(1.0, e), 1);
    }
  }
  // `count` values with an exponent drawn from [low, high] and random fraction bits; the sign
  // at random when `bothSigns`.
  void RandomBinades(int low, int high, int count, bool bothSigns = true) {
    for (int i = 0; i < count; ++i) Add(reference::RandomInBinades(random_, low, high, bothSigns));
  }
  // `count` values uniformly in [low, high), by their fraction of the interval.
  void RandomBetween(double low, double high, int count, bool bothSigns = true) {
    for (int i = 0; i < count; ++i) {
      const double value = low + (high - low) * (static_cast<double>(random_() >> 11) * 0x1p-53);
      Add(bothSigns && (random_() & 1) ? -value : value);
    }
  }
  // `count` random bit patterns: the whole domain, NaNs (with their payloads) included.
  void RandomBits(int count) {
    for (int i = 0; i < count; ++i) Add(FromBits(random_()));
  }
  // 1 + k * 2^-52 for k in [1, count], and 1 + f * 2^-e for a random f in [1, 2) and each e in
  // [1, 52]: the arguments just above 1.
  void JustAboveOne(int count, int perBinade) {
    for (int k = 1; k <= count; ++k) Add(1.0 + k * 0x1p-52);
    for (int e = 1; e <= 52; ++e) {
      for (int i = 0; i < perBinade; ++i) {
        const double fraction = 1.0 + static_cast<double>(random_() >> 12) * 0x1p-52;
        Add(1.0 + std::ldexp(fraction, -e));
      }
    }
  }
  // The same below 1: 1 - k * 2^-53 and 1 - f * 2^-e, both signs.
  void JustBelowOne(int count, int perBinade) {
    for (int k = 1; k <= count; ++k) AddBoth(1.0 - k * 0x1p-53);
    for (int e = 2; e <= 53; ++e) {
      for (int i = 0; i < perBinade; ++i) {
        const double fraction = 1.0 + static_cast<double>(random_() >> 12) * 0x1p-52;
        AddBoth(1.0 - std::ldexp(fraction, -e));
      }
    }
  }

  const std::vector<double>& Values() const { return values_; }

 private:
  std::mt19937_64 random_;  // fully specified by the standard: the same numbers everywhere
  std::set<uint64_t> seen_;
  std::vector<double> values_;
};

// Arguments every function is checked at: the special values and the powers of two.
void AddCommon(Arguments& a) {
  for (uint64_t bits : std::initializer_list<uint64_t>{0x0000000000000000u, 0x0000000000000001u,
                                                       0x000FFFFFFFFFFFFFu, 0x0010000000000000u,
                                                       0x7FEFFFFFFFFFFFFFu, 0x7FF0000000000000u}) {
    a.AddBoth(FromBits(bits));
  }
  for (uint64_t bits : std::initializer_list<uint64_t>{0x7FF8000000000000u, 0xFFF8000000000000u,
                                                       0x7FF80000DEADBEEFu, 0xFFF8000000000001u,
                                                       0x7FFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu}) {
    a.Add(FromBits(bits));
  }
  a.Around(1.0, 3);
  // The thresholds the plug-in's code and the libraries' usual ones switch at.
  for (double threshold :
       {0x1p-300, 0x1p-52, 0x1p-28, 0x1p-27, 0x1p-26, 0x1p-13, 0x1p-4, 0x1p-3, 0.5,    0.625,
        1.5,      2.0,     16.0,    22.0,    40.0,    64.0,    0x1p28, 0x1p30, 0x1p32, 0x1p60}) {
    a.Around(threshold, 2);
  }
  a.Around(0.6931471805599453 / 64, 2);  // where the exponential's reduction leaves 0
  a.PowersOfTwo(-60, 12, 37);
  a.RandomBits(300);
}

std::vector<double> CoshSinhArguments(uint64_t seed, bool sine) {
  Arguments a(seed);
  AddCommon(a);
  a.Around(710.4758600739439, 8);  // the largest argument whose result is finite
  a.Around(709.782712893384, 3);   // where e^x passes the largest double
  a.Around(711.0, 2);
  a.RandomBetween(700.0, 711.0, 300);
  a.RandomBetween(0.0, 40.0, 350);
  a.RandomBinades(-60, 9, 450);
  if (sine) a.RandomBinades(-1074, -30, 200);  // small: the result is the argument
  return a.Values();
}

std::vector<double> TanhArguments(uint64_t seed) {
  Arguments a(seed);
  AddCommon(a);
  a.Around(19.061547465398498, 4);  // where the result first rounds to 1
  a.RandomBetween(15.0, 23.0, 200);
  a.RandomBetween(0.0, 2.0, 300);
  a.RandomBinades(-60, 5, 600);
  a.RandomBinades(-1074, -30, 200);
  return a.Values();
}

std::vector<double> AcoshArguments(uint64_t seed) {
  Arguments a(seed);
  AddCommon(a);
  a.JustAboveOne(300, 12);
  a.RandomBetween(1.0, 3.0, 300, false);
  a.RandomBinades(0, 1023, 500, false);
  a.RandomBinades(-30, 0, 100);  // below 1: domain errors
  return a.Values();
}

std::vector<double> AsinhArguments(uint64_t seed) {
  Arguments a(seed);
  AddCommon(a);
  a.RandomBinades(-60, 0, 700);   // near 0
  a.RandomBinades(0, 1023, 500);  // large
  a.RandomBinades(-1074, -53, 150);
  a.RandomBetween(0.0, 4.0, 300);
  return a.Values();
}

std::vector<double> AtanhArguments(uint64_t seed) {
  Arguments a(seed);
  AddCommon(a);
  a.RandomBinades(-60, -1, 650);  // near 0
  a.JustBelowOne(200, 8);         // near -1 and 1
  a.RandomBetween(0.0, 1.0, 300);
  a.RandomBinades(-1074, -53, 150);
  a.RandomBinades(0, 1023, 50);  // above 1: domain errors
  return a.Values();
}

void WriteTable() {
  std::printf(
      "# Correctly rounded CosH, SinH, TanH, ACosH, ASinH, ATanH (MPFR, round to nearest).\n"
      "# Written by reference/numeric_table.cpp and reference/numeric_hard_cases.cpp:\n"
      "#   cmake --preset native && cmake --build --preset native --target numeric_table\n"
      "#   numeric_hard_cases && build/native/numeric_table > tests/data/numeric_table.txt &&\n"
      "#   build/native/numeric_hard_cases >> tests/data/numeric_table.txt\n"
      "# method argument-bits result-bits kind: \"=\" exact, \"~\" rounded; both bit for bit\n");
  // Each function's arguments, in the order of reference::kNumericFunctions.
  const std::vector<double> arguments[] = {
      CoshSinhArguments(0xC05, false), CoshSinhArguments(0x51E, true), TanhArguments(0x7A4),
      AcoshArguments(0xAC05),          AsinhArguments(0xA51E),         AtanhArguments(0xA7A4),
  };
  static_assert(std::size(arguments) == std::size(reference::kNumericFunctions));
  std::printf("# functions:");
  for (const reference::NumericFunction& f : reference::kNumericFunctions) {
    std::printf(" %s", f.method);
  }
  std::printf("\n");
  for (size_t i = 0; i < std::size(arguments); ++i) {
    const reference::NumericFunction& f = reference::kNumericFunctions[i];
    for (double argument : arguments[i]) {
      Rounded result{argument, true};  // a NaN argument comes back as itself
      if (!std::isnan(argument)) result = Evaluate(f.mpfr, argument);
      reference::PrintRow(f.method, argument, result);
    }
  }
}

// ---- The kernels' constants ----------------------------------------------------------------

// `value` rounded to `bits` significant bits, and what is left, rounded to a double.
struct Split {
  double high, low;
};

Split SplitOf(const mpfr_t value, int bits) {
  mpfr_t high, rest;
  mpfr_init2(high, bits);
  mpfr_init2(rest, 256);
  mpfr_set(high, value, MPFR_RNDN);
  mpfr_sub(rest, value, high, MPFR_RNDN);
  const Split split{mpfr_get_d(high, MPFR_RNDN), mpfr_get_d(rest, MPFR_RNDN)};
  mpfr_clear(high);
  mpfr_clear(rest);
  return split;
}

void PrintSplit(const char* name, const mpfr_t value, int bits) {
  const Split split = SplitOf(value, bits);
  std::printf("%s = {%a, %a}\n", name, split.high, split.low);
}

// ln2/n as a head of `headBits` bits and the rest, n/ln2, and 2^(j/n) for j = 0 to n - 1 as a
// double and the rest: the constants of e^x in steps of ln2/n.
void PrintExpSteps(const mpfr_t ln2, int n, int headBits) {
  mpfr_t value;
  mpfr_init2(value, 256);
  char name[48];
  std::snprintf(name, sizeof name, "ln2/%d (%d bits + rest)", n, headBits);
  mpfr_div_ui(value, ln2, static_cast<unsigned long>(n), MPFR_RNDN);
  PrintSplit(name, value, headBits);
  mpfr_ui_div(value, static_cast<unsigned long>(n), ln2, MPFR_RNDN);
  std::printf("%d/ln2 = %a\n", n, mpfr_get_d(value, MPFR_RNDN));
  std::printf("2^(j/%d), j = 0 to %d:\n", n, n - 1);
  for (int j = 0; j < n; ++j) {
    mpfr_set_si(value, j, MPFR_RNDN);
    mpfr_div_ui(value, value, static_cast<unsigned long>(n), MPFR_RNDN);
    mpfr_exp2(value, value, MPFR_RNDN);
    const Split split = SplitOf(value, 53);
    std::printf("    {%a, %a},\n", split.high, split.low);
  }
  mpfr_clear(value);
}

void WriteKernelConstants() {
  mpfr_t value, ln2;
  mpfr_init2(value, 256);
  mpfr_init2(ln2, 256);
  mpfr_const_log2(ln2, MPFR_RNDN);
  PrintSplit("ln2 (42 bits + rest)", ln2, 42);
  PrintExpSteps(ln2, 32, 37);
  PrintExpSteps(ln2, 256, 34);
  std::printf(
      "r = 1 / (1 + j/128) to 21 bits, -log(r) as a multiple of 2^-42 and the rest, j = 0 to "
      "128:\n");
  mpfr_t reciprocal, high;
  mpfr_init2(reciprocal, 21);
  mpfr_init2(high, 256);
  for (int j = 0; j <= 128; ++j) {
    mpfr_set_si(value, 128 + j, MPFR_RNDN);
    mpfr_ui_div(reciprocal, 128, value, MPFR_RNDN);
    mpfr_log(value, reciprocal, MPFR_RNDN);
    mpfr_neg(value, value, MPFR_RNDN);
    mpfr_mul_2si(high, value, 42, MPFR_RNDN);
    mpfr_rint(high, high, MPFR_RNDN);
    mpfr_div_2si(high, high, 42, MPFR_RNDN);
    mpfr_sub(value, value, high, MPFR_RNDN);
    std::printf("    {%a, {%a, %a}},\n", mpfr_get_d(reciprocal, MPFR_RNDN),
                mpfr_get_d(high, MPFR_RNDN), mpfr_get_d(value, MPFR_RNDN));
  }
  mpfr_clear(reciprocal);
  mpfr_clear(high);
  mpfr_clear(value);
  mpfr_clear(ln2);
}

}  // namespace

int main(int argc, char** argv) {
  mpfr_set_emin(-1073);  // the double range: subnormals down to 2^-1074, overflow past 2^1024
  mpfr_set_emax(1024);
  if (argc == 2 && std::strcmp(argv[1], "--kernel-constants") == 0) {
    WriteKernelConstants();
  } else if (argc == 1) {
    WriteTable();
  } else {
    std::fprintf(stderr, "usage: numeric_table [--kernel-constants]\n");
    return 2;
  }
  return 0;
}
