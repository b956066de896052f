// The hyperbolic functions per call, each beside today's call and its yardstick in the same
// run (see bench/numeric_calls.h): "<name>/call", the registered method through the stand-in
// host's registry; "<name>/before", the implementation it replaced (the same edge rules, then
// the C library's function); "<name>/library", the C library's function alone. The ratios are
// printed after the table; the goal is call / before <= 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "bench/numeric_calls.h"

namespace {

using namespace bench;

const std::vector<Hyperbolic>& Functions() {
  static const std::vector<Hyperbolic> functions = HyperbolicFunctions();
  return functions;
}

enum class Which { kCall, kBefore, kLibrary };

void BM_Hyperbolic(benchmark::State& state, size_t index, Which which) {
  const Hyperbolic& f = Functions()[index];
  Unary function = which == Which::kCall     ? RegisteredFunction(f.name)
                   : which == Which::kBefore ? f.before
                                             : f.library;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function);  // an opaque pointer: no inlining, no hoisting
    benchmark::DoNotOptimize(CallEach(function, f.arguments));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.arguments.size()));
}

// The ratios of the medians per call.
void PrintRatios(const MedianReporter& reporter) {
  std::printf("\nper call, ratios of the medians:\n");
  std::printf("  %-6s %14s %14s %16s\n", "", "call / before", "call / library", "before / library");
  for (const Hyperbolic& f : Functions()) {
    const std::string name = f.name;
    const double call = reporter.At(name + "/call"), before = reporter.At(name + "/before"),
                 library = reporter.At(name + "/library");
    if (call == 0 || before == 0 || library == 0) continue;
    std::printf("  %-6s %14.3f %14.3f %16.3f  goal call / before <= 1.5\n", f.name, call / before,
                call / library, before / library);
  }
}

void RegisterAll() {
  const struct {
    Which which;
    const char* suffix;
  } kinds[] = {{Which::kCall, "call"}, {Which::kBefore, "before"}, {Which::kLibrary, "library"}};
  for (size_t i = 0; i < Functions().size(); ++i) {
    for (const auto& kind : kinds) {
      const std::string name = std::string(Functions()[i].name) + "/" + kind.suffix;
      benchmark::RegisterBenchmark(name.c_str(), BM_Hyperbolic, i, kind.which)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, RegisterAll, PrintRatios); }
