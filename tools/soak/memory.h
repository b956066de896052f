// The process's memory, read the two ways the soak judges it, and a gauge that follows one
// reading over a run.
#pragma once

#include <cstdint>

namespace soak {

// Bytes the process holds for itself alone. On Windows the committed private memory, summed
// over the address space: what GetProcessMemoryInfo reports as PrivateUsage, which Wine leaves
// at 0. Natively the resident anonymous memory, the nearest figure Linux gives. -1 when it
// can't be read.
std::int64_t PrivateBytes();

// Bytes the process's heaps hold in allocations (malloc and new, the plug-in's and the host's).
std::int64_t HeapBytes();

// Whether memory can be judged: not under AddressSanitizer, whose quarantine and shadow
// memory grow on their own.
inline constexpr bool kMemoryJudged =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

// The stretches of a run a gauge compares, as shares of the whole: the first 20% warms up
// (the host's quarantine fills, the heaps reach their working size), the floor of the last 20%
// is compared with the floor of the 20% after the warm-up.
inline constexpr double kWarmUpShare = 0.2;
inline constexpr double kEarlyShare = 0.4;
inline constexpr double kLateShare = 0.8;

// One memory reading over the run. Single readings swing by megabytes, so the gauge judges
// floors, the lowest reading of a stretch: a leak raises every reading after it, floors
// included.
struct Gauge {
  const char* name;
  std::int64_t (*read)();
  std::int64_t slack;  // how far the late floor may lie above the early one
  std::int64_t start = -1, end = -1, earlyFloor = -1, lateFloor = -1, peak = -1;

  // Takes a reading at `share` of the run (0 at its start, 1 at its end).
  void Sample(double share);
  // Prints the figures; returns false when the reading grew (or can't be read).
  bool Judge() const;
};

}  // namespace soak
