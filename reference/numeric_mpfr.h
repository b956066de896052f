// The numeric functions as MPFR computes them, for the programs that need MPFR: the table and
// its hard-case search (reference/), the sweep (tools/hyperbolic-sweep). One list, in the
// table's order: the table test takes its functions from the table's first rows, which the
// table program writes from this list.
#pragma once

#include <mpfr.h>

#include <bit>
#include <cstdint>
#include <cstdio>

namespace reference {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct NumericFunction {
  const char* method;  // the plug-in's name for it
  MpfrFunction mpfr;
};

inline constexpr NumericFunction kNumericFunctions[] = {
    {"CosH", mpfr_cosh},   {"SinH", mpfr_sinh},   {"TanH", mpfr_tanh},
    {"ACosH", mpfr_acosh}, {"ASinH", mpfr_asinh}, {"ATanH", mpfr_atanh},
};

inline constexpr uint64_t kDefaultNaN = 0x7FF8000000000000u;

// The correctly rounded double of `function` at `argument` (not a NaN), and whether it is
// exact. Needs the double exponent range: mpfr_set_emin(-1073), mpfr_set_emax(1024).
struct Rounded {
  double value;
  bool exact;
};

inline Rounded Evaluate(MpfrFunction function, double argument) {
  mpfr_t x, y;
  mpfr_init2(x, 53);
  mpfr_init2(y, 53);
  mpfr_set_d(x, argument, MPFR_RNDN);  // exact: 53 bits
  mpfr_clear_flags();
  int ternary = function(y, x, MPFR_RNDN);
  ternary = mpfr_subnormalize(y, ternary, MPFR_RNDN);
  const bool nan = mpfr_nan_p(y) != 0;
  Rounded result{nan ? std::bit_cast<double>(kDefaultNaN) : mpfr_get_d(y, MPFR_RNDN), ternary == 0};
  if (mpfr_overflow_p()) result.exact = true;  // the infinities past the largest double
  mpfr_clear(x);
  mpfr_clear(y);
  return result;
}

// One row of the table: the method, the argument's bits, the result's bits, "=" or "~".
inline void PrintRow(const char* method, double argument, Rounded result) {
  std::printf("%s %016llx %016llx %c\n", method,
              static_cast<unsigned long long>(std::bit_cast<uint64_t>(argument)),
              static_cast<unsigned long long>(std::bit_cast<uint64_t>(result.value)),
              result.exact ? '=' : '~');
}

}  // namespace reference
