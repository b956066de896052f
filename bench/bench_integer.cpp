// The integer methods per call: the registered functions of the plug-in library, each beside a
// least-work function of its calling convention called the same way (bench/integer_calls.h),
// "integer/<name>" and "integer/<name>/least_work". The table of ratios follows the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/integer_calls.h"
#include "bench/median_reporter.h"
#include "bench/tables.h"
#include "bench/timing.h"

namespace {

using namespace bench;

std::string IntegerName(const IntegerMethod& method, bool least) {
  return std::string("integer/") + method.name + (least ? "/least_work" : "");
}

void IntegerLoop(benchmark::State& state, const IntegerMethod& method, bool least) {
  static const std::vector<IntegerArguments> args = MakeIntegerArguments();
  static IntegerResults results;
  const TimedFunction function = least ? LeastWorkFunction(method) : RegisteredFunction(method);
  for (auto _ : state) {
    CallLoop(function, args, results);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kIntegerArguments));
}

void RegisterAll() {
  for (const IntegerMethod& method : kIntegerMethods) {
    for (const bool least : {false, true}) {
      AddRepeated(IntegerName(method, least),
                  [&method, least](benchmark::State& s) { IntegerLoop(s, method, least); });
    }
  }
  WarmUpClock();
}

void PrintAfter(const MedianReporter& reporter) {
  std::vector<IntegerTableRow> rows;
  for (const IntegerMethod& method : kIntegerMethods) {
    if (!reporter.Has(IntegerName(method, false)) || !reporter.Has(IntegerName(method, true)))
      continue;
    rows.push_back({method.name, reporter.At(IntegerName(method, false)) / kIntegerArguments,
                    reporter.At(IntegerName(method, true)) / kIntegerArguments});
  }
  PrintIntegerTable(kTimedPlugin, rows);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, RegisterAll, PrintAfter); }
