// Random values for the soak's calls: each type's edge values, ordinary values and raw bits,
// all from one seeded generator, so that a seed gives the same values again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "words.h"

namespace host {

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  std::uint32_t Bits32() { return static_cast<std::uint32_t>(rng_()); }
  std::uint64_t Bits64() { return rng_(); }
  // 0 to n - 1.
  std::size_t Below(std::size_t n) { return host::WidthCast<std::size_t>(rng_() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  template <class T, std::size_t N>
  T From(const T (&table)[N]) {
    return table[Below(N)];
  }
  // Fisher-Yates over Below, not std::shuffle: the same order from a seed with every standard
  // library and word size.
  template <class It>
  void Shuffle(It first, It last) {
    for (auto n = static_cast<std::size_t>(last - first); n > 1; --n)
      std::iter_swap(first + static_cast<std::ptrdiff_t>(n - 1),
                     first + static_cast<std::ptrdiff_t>(Below(n)));
  }

 private:
  std::mt19937_64 rng_;
};

// Integers near 0, ±32, 2^15, 2^16, 2^31 and 2^32, small ones, and any 32 bits.
std::int32_t DrawInteger(Draw& d);

// Doubles from zeros, NaNs and infinities to subnormals, ordinary fractions, any magnitude and
// any 64 bits. A double is drawn as its bits: on i386 a double a function returns passes
// through the x87 stack, which turns a signalling NaN quiet, so that the draws would differ
// with the word size and the optimisation (host::DoubleValue makes the argument).
std::uint64_t DrawDoubleBits(Draw& d);

// Delay's argument: never one that makes it wait more than 1 ms. Its whole milliseconds are
// waited; negative times, NaN, the infinities and times beyond the signed 64-bit millisecond
// range wait nothing.
std::uint64_t DrawShortWaitBits(Draw& d);

// Bytes for a string or a memory block: empty, short, near 4 KiB or 64 KiB; zeros, 0xFF,
// letters or random bytes.
std::string DrawBytes(Draw& d);

// A path that exists or doesn't, in the forms Windows reads; never a network name.
std::string DrawPath(Draw& d);

}  // namespace host
