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

#include "bench/numeric_calls.h"

namespace {

using namespace bench;

constexpr int kRepetitions = 5;  // the ratios take the median of each benchmark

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

// The console table, and each run's median time per call kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        const double items = run.counters.count("items_per_second") != 0
                                 ? static_cast<double>(run.counters.at("items_per_second"))
                                 : 0;
        seconds_[run.run_name.function_name] = items != 0 ? 1.0 / items : 0;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nper call, ratios of the medians (bare call: %.2f ns):\n",
                Seconds("bare/call") * 1e9);
    std::printf("  %-6s %13s %13s %13s %14s %14s %12s %12s\n", "", "call/1-ulp", "call/C+edges",
                "call/C", "bare/call", "accurate/call", "uniform acc", "hard acc");
    for (const Hyperbolic& f : Functions()) {
      const std::string name = f.name;
      const double call = Seconds(name + "/call"), old = Seconds(name + "/within_one_ulp"),
                   edges = Seconds(name + "/c_library_with_edges"),
                   library = Seconds(name + "/c_library"), accurate = Seconds(name + "/accurate");
      if (call == 0 || old == 0 || edges == 0 || library == 0) continue;
      std::printf("  %-6s %13.3f %13.3f %13.3f %14.3f %14.1f %11.4f%% %11.1f%%\n", f.name,
                  call / old, call / edges, call / library, Seconds("bare/call") / call,
                  accurate / call, 100 * AccurateShare(f, f.arguments),
                  100 * AccurateShare(f, f.hardCases));
    }
  }

 private:
  double Seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }
  std::map<std::string, double> seconds_;
};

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
