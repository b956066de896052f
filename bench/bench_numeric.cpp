// The hyperbolic functions per call, in one run (see bench/numeric_calls.h): "<name>/call", the
// registered method through the stand-in host's registry; "<name>/within_one_ulp", the kernels
// before correct rounding; "<name>/c_library_with_edges", the C library's function behind the
// same edge rules; "<name>/c_library", the C library's function alone; "<name>/accurate", the
// accurate path alone on the table's hard cases; "bare/call", a function of the same calling
// convention that does no work. The ratios and the accurate path's share are printed after the
// table; the goal is call / within_one_ulp <= 1.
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

enum class Which { kCall, kWithinOneUlp, kCLibraryWithEdges, kCLibrary, kAccurate };

void BM_Hyperbolic(benchmark::State& state, size_t index, Which which) {
  const Hyperbolic& f = Functions()[index];
  static const std::map<size_t, std::vector<double>>* hard = [] {
    auto* made = new std::map<size_t, std::vector<double>>;
    for (size_t i = 0; i < Functions().size(); ++i) {
      (*made)[i] = KernelMagnitudes(Functions()[i], Functions()[i].hardCases);
    }
    return made;
  }();
  const std::vector<double>& arguments = which == Which::kAccurate ? hard->at(index) : f.arguments;
  Unary function = which == Which::kCall                ? RegisteredFunction(f.name)
                   : which == Which::kWithinOneUlp      ? f.withinOneUlp
                   : which == Which::kCLibraryWithEdges ? f.cLibraryWithEdges
                   : which == Which::kCLibrary          ? f.cLibrary
                                                        : f.accurate;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function);  // an opaque pointer: no inlining, no hoisting
    benchmark::DoNotOptimize(CallEach(function, arguments));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(arguments.size()));
}

void BM_Bare(benchmark::State& state) {
  Unary function = Bare;
  const std::vector<double>& arguments = Functions()[0].arguments;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function);
    benchmark::DoNotOptimize(CallEach(function, arguments));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(arguments.size()));
}

// The ratios of the medians per call.
void PrintRatios(const MedianReporter& reporter) {
  std::printf("\nper call, ratios of the medians (bare call: %.2f ns):\n",
              reporter.PerItem("bare/call") * 1e9);
  std::printf("  %-6s %13s %13s %13s %14s %14s %12s %12s\n", "", "call/1-ulp", "call/C+edges",
              "call/C", "bare/call", "accurate/call", "uniform acc", "hard acc");
  for (const Hyperbolic& f : Functions()) {
    const std::string name = f.name;
    const double call = reporter.PerItem(name + "/call"),
                 old = reporter.PerItem(name + "/within_one_ulp"),
                 edges = reporter.PerItem(name + "/c_library_with_edges"),
                 library = reporter.PerItem(name + "/c_library"),
                 accurate = reporter.PerItem(name + "/accurate");
    if (call == 0 || old == 0 || edges == 0 || library == 0) continue;
    std::printf("  %-6s %13.3f %13.3f %13.3f %14.3f %14.1f %11.4f%% %11.1f%%\n", f.name, call / old,
                call / edges, call / library, reporter.PerItem("bare/call") / call, accurate / call,
                100 * AccurateShare(f, f.arguments), 100 * AccurateShare(f, f.hardCases));
  }
}

void RegisterAll() {
  const struct {
    Which which;
    const char* suffix;
  } kinds[] = {{Which::kCall, "call"},
               {Which::kWithinOneUlp, "within_one_ulp"},
               {Which::kCLibraryWithEdges, "c_library_with_edges"},
               {Which::kCLibrary, "c_library"},
               {Which::kAccurate, "accurate"}};
  for (size_t i = 0; i < Functions().size(); ++i) {
    for (const auto& kind : kinds) {
      const std::string name = std::string(Functions()[i].name) + "/" + kind.suffix;
      benchmark::RegisterBenchmark(name.c_str(), BM_Hyperbolic, i, kind.which)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  benchmark::RegisterBenchmark("bare/call", BM_Bare)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, RegisterAll, PrintRatios); }
