// The hyperbolic functions per call without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/numeric_timing.exe`): the same rows as bench_numeric.cpp (see
// bench/numeric_calls.h), timed in turns sample by sample so that their ratios hold on a
// machine whose clock or load changes while it runs; best and median of the samples (the
// first, while the clock speeds up, fall away).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/numeric_calls.h"

namespace {

using namespace bench;

struct Timing {
  double best, median;  // seconds per call
};

Timing Summarize(std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

volatile double gSink;  // keeps every sum

// Seconds per call of each of `calls` over `arguments`, `inner` passes per sample.
std::vector<Timing> Measure(const std::vector<Unary>& calls, const std::vector<double>& arguments,
                            int inner, int samples) {
  std::vector<std::vector<double>> perCall(calls.size());
  for (int s = 0; s < samples; ++s) {
    for (size_t c = 0; c < calls.size(); ++c) {
      Unary volatile function = calls[c];  // opaque: no inlining
      const auto start = std::chrono::steady_clock::now();
      double sum = 0;
      for (int i = 0; i < inner; ++i) sum += CallEach(function, arguments);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      gSink = sum;
      perCall[c].push_back(elapsed.count() / (inner * static_cast<double>(arguments.size())));
    }
  }
  std::vector<Timing> timings;
  for (std::vector<double>& times : perCall) timings.push_back(Summarize(times));
  return timings;
}

}  // namespace

int main() {
  std::printf("%-6s %11s %11s %11s   %s\n", "", "call ns", "before ns", "library ns",
              "call/before call/library (best; median in brackets)");
  for (const Hyperbolic& f : HyperbolicFunctions()) {
    const std::vector<Timing> t =
        Measure({RegisteredFunction(f.name), f.before, f.library}, f.arguments, 20, 25);
    std::printf(
        "%-6s %11.1f %11.1f %11.1f   %5.2f (%5.2f) %5.2f (%5.2f)  goal call/before <= 1.5\n",
        f.name, t[0].best * 1e9, t[1].best * 1e9, t[2].best * 1e9, t[0].best / t[1].best,
        t[0].median / t[1].median, t[0].best / t[2].best, t[0].median / t[2].median);
  }
  return 0;
}
