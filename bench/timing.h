// Timing without Google Benchmark, for the timing programs (bench/*_timing.cpp), which run on
// Windows under Wine as well: calls timed in turns, sample by sample, so that their ratios hold
// on a machine whose clock or load changes while it runs, and summed up as the best and the
// median of the samples.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Timing {
  double best;    // seconds per call
  double median;  // seconds per call
};

// The best and the median of `times` (which it sorts).
inline Timing Summarize(std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// Times each call `inner` times per sample, `samples` samples, the calls taking turns sample
// by sample so that a change of clock or load reaches all of them alike. Every call is made
// once untimed first (the first touch of its buffers). The times are per call divided by
// `unitsPerCall`: per argument, say, for a call that loops over its arguments.
inline std::vector<Timing> Measure(const std::vector<std::function<void()>>& calls, int inner,
                                   int samples, double unitsPerCall = 1) {
  std::vector<std::vector<double>> perCall(calls.size());
  for (const auto& call : calls) call();
  for (int s = 0; s < samples; ++s) {
    for (size_t c = 0; c < calls.size(); ++c) {
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < inner; ++i) calls[c]();
      perCall[c].push_back(Seconds(Clock::now() - start) / (inner * unitsPerCall));
    }
  }
  std::vector<Timing> timings;
  for (std::vector<double>& times : perCall) timings.push_back(Summarize(times));
  return timings;
}

// The median of `samples` runs of `time`, which gives seconds per call.
template <class Time>
double MedianOf(int samples, Time time) {
  std::vector<double> times;
  for (int s = 0; s < samples; ++s) times.push_back(time());
  return Summarize(times).median;
}

// Busy for a while, so that the processor reaches its full clock before the first timing.
inline void WarmUpClock() {
  const Clock::time_point start = Clock::now();
  volatile uint32_t spin = 0;
  while (Clock::now() - start < std::chrono::milliseconds(1500)) spin = spin + 1;
}

// Keeps the compiler from dropping a write whose result nobody reads.
inline void KeepWritten(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

}  // namespace bench
