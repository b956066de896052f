// The hyperbolic functions per call without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/numeric_timing.exe`): the same rows as bench_numeric.cpp (see
// bench/numeric_calls.h), timed in turns sample by sample so that their ratios hold on a
// machine whose clock or load changes while it runs; medians of the samples.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/numeric_calls.h"

namespace {

using namespace bench;

volatile double gSink;  // keeps every sum

// Median seconds per call of each of `calls`, each over its own arguments, `inner` passes per
// sample.
std::vector<double> Measure(const std::vector<Unary>& calls,
                            const std::vector<const std::vector<double>*>& arguments, int inner,
                            int samples) {
  std::vector<std::vector<double>> perCall(calls.size());
  for (int s = 0; s < samples; ++s) {
    for (size_t c = 0; c < calls.size(); ++c) {
      Unary volatile function = calls[c];  // opaque: no inlining
      const auto start = std::chrono::steady_clock::now();
      double sum = 0;
      for (int i = 0; i < inner; ++i) sum += CallEach(function, *arguments[c]);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      gSink = sum;
      perCall[c].push_back(elapsed.count() / (inner * static_cast<double>(arguments[c]->size())));
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& times : perCall) {
    std::sort(times.begin(), times.end());
    medians.push_back(times[times.size() / 2]);
  }
  return medians;
}

}  // namespace

int main() {
  std::printf("%-6s %10s %12s %8s %10s %13s %12s %9s\n", "", "call/1-ulp", "call/C+edges", "call/C",
              "bare/call", "accurate/call", "uniform acc", "hard acc");
  for (const Hyperbolic& f : HyperbolicFunctions()) {
    const std::vector<double> hard = KernelMagnitudes(f, f.hardCases);
    const std::vector<double> t = Measure(
        {RegisteredFunction(f.name), f.withinOneUlp, f.cLibraryWithEdges, f.cLibrary, f.accurate,
         Bare},
        {&f.arguments, &f.arguments, &f.arguments, &f.arguments, &hard, &f.arguments}, 20, 25);
    std::printf("%-6s %10.2f %12.2f %8.2f %10.2f %13.1f %11.4f%% %8.1f%%\n", f.name, t[0] / t[1],
                t[0] / t[2], t[0] / t[3], t[5] / t[0], t[4] / t[0],
                100 * AccurateShare(f, f.arguments), 100 * AccurateShare(f, f.hardCases));
  }
  return 0;
}
