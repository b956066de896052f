// The random arguments of the numeric functions' references: the MPFR table
// (reference/numeric_table.cpp), its hard-case search (reference/numeric_hard_cases.cpp), the
// sweep (tools/hyperbolic-sweep) and the numeric benchmarks draw them the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace reference {

// offset + sign * 2^e * (1 + f): e uniform in [low, high], f of 52 random bits, the sign at
// random when `bothSigns` (drawn in that order: e, f, the sign). std::mt19937_64 is fully
// specified by the standard: a seed gives the same numbers everywhere.
inline double RandomInBinades(std::mt19937_64& random, int low, int high, bool bothSigns,
                              double offset = 0.0) {
  const int e = low + static_cast<int>(random() % static_cast<uint64_t>(high - low + 1));
  double value = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, e);
  if (bothSigns && (random() & 1) != 0) value = -value;
  return offset + value;
}

}  // namespace reference
