// The hyperbolic functions per call without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/numeric_timing.exe`): the same rows as bench_numeric.cpp (see
// bench/numeric_calls.h), timed in turns sample by sample so that their ratios hold on a
// machine whose clock or load changes while it runs; best and median of the samples (the
// first, while the clock speeds up, fall away).
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/numeric_calls.h"
#include "bench/timing.h"

namespace {

using namespace bench;

volatile double gSink;  // keeps every sum

// Seconds per call of each of `calls` over `arguments`, `inner` passes per sample.
std::vector<Timing> Measure(const std::vector<Unary>& calls, const std::vector<double>& arguments,
                            int inner, int samples) {
  std::vector<std::function<void()>> loops;
  for (const Unary call : calls) {
    loops.push_back([call, &arguments] {
      Unary volatile function = call;  // opaque: no inlining
      gSink = CallEach(function, arguments);
    });
  }
  return bench::Measure(loops, inner, samples, static_cast<double>(arguments.size()));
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
