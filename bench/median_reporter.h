// What every Google Benchmark program here shares (bench/bench_*.cpp): the console table, with
// each benchmark's median time per iteration kept by name for the ratios printed after it, and
// the program's main.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Each benchmark repeats this many times; the ratios take the median of the repetitions.
inline constexpr int kRepetitions = 5;

// The console table, and each benchmark's seconds per iteration kept by its name: the median of
// its repetitions (a run without repetitions: its one time). A counter whose name ends in "_us"
// (microseconds) is kept as seconds too, under "<name>.<counter>", and so is the time per item
// of a benchmark that counts its items.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || run.run_type == Run::RT_Iteration) {
        const std::string& name = run.run_name.function_name;
        seconds_[name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (const auto items = run.counters.find("items_per_second");
            items != run.counters.end() && items->second.value != 0)
          perItem_[name] = 1.0 / items->second.value;
        for (const auto& [counter, value] : run.counters) {
          if (counter.ends_with("_us")) seconds_[name + "." + counter] = value.value * 1e-6;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The seconds kept under `name`; 0 when no such benchmark ran (filtered out, say).
  double At(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }
  bool Has(const std::string& name) const { return seconds_.count(name) != 0; }
  // Seconds per item of a benchmark that counts its items (SetItemsProcessed); 0 when none ran.
  double PerItem(const std::string& name) const {
    const auto found = perItem_.find(name);
    return found == perItem_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> perItem_;
};

// Registers a benchmark that repeats kRepetitions times and reports the aggregates alone.
template <class Function>
benchmark::internal::Benchmark* AddRepeated(const std::string& name, Function&& function) {
  return benchmark::RegisterBenchmark(name.c_str(), std::forward<Function>(function))
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
}

// A benchmark program's main: the command line, `registerAll()`, the run with the console
// table, then `printAfter(reporter)`, the ratios worked out from what the reporter kept.
template <class Register, class Print>
int RunBenchmarks(int argc, char** argv, Register registerAll, Print printAfter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printAfter(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
