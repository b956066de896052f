// The integer methods per call: the registered functions of the plug-in library, each beside
// least-work functions of its calling convention called the same way (bench/integer_calls.h),
// "integer/<name>", "integer/<name>/least_work" (in the program) and
// "integer/<name>/library_least_work". The table of ratios follows the run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/integer_calls.h"
#include "bench/median_reporter.h"
#include "bench/tables.h"
#include "bench/timing.h"

namespace {

using namespace bench;

// What a benchmark calls: the method, or a least-work function in the program or the library.
enum class Callee { kMethod, kLeastWork, kLibraryLeastWork };

std::string IntegerName(const IntegerMethod& method, Callee callee) {
  const char* suffix = callee == Callee::kMethod      ? ""
                       : callee == Callee::kLeastWork ? "/least_work"
                                                      : "/library_least_work";
  return std::string("integer/") + method.name + suffix;
}

void IntegerLoop(benchmark::State& state, const IntegerMethod& method, Callee callee) {
  static const std::vector<IntegerArguments> args = MakeIntegerArguments();
  static IntegerResults results;
  const TimedFunction function = callee == Callee::kMethod ? RegisteredFunction(method)
                                 : callee == Callee::kLeastWork
                                     ? LeastWorkFunction(method)
                                     : LeastWorkFunction(method, LeastWorkPlace::kLibrary);
  for (auto _ : state) {
    CallLoop(function, args, results);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kIntegerArguments));
}

void RegisterAll() {
  for (const IntegerMethod& method : kIntegerMethods) {
    for (const Callee callee : {Callee::kMethod, Callee::kLeastWork, Callee::kLibraryLeastWork}) {
      AddRepeated(IntegerName(method, callee),
                  [&method, callee](benchmark::State& s) { IntegerLoop(s, method, callee); });
    }
  }
  WarmUpClock();
}

void PrintAfter(const MedianReporter& reporter) {
  std::vector<IntegerTableRow> rows;
  for (const IntegerMethod& method : kIntegerMethods) {
    const auto perCall = [&](Callee callee) {
      return reporter.At(IntegerName(method, callee)) / kIntegerArguments;
    };
    if (!reporter.Has(IntegerName(method, Callee::kMethod))) continue;
    rows.push_back({method.name, perCall(Callee::kMethod), perCall(Callee::kLeastWork),
                    perCall(Callee::kLibraryLeastWork)});
  }
  PrintIntegerTable(kTimedPlugin, rows);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, RegisterAll, PrintAfter); }
