// The integer methods per call without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/integer_timing.exe`): the registered functions of the plug-in library,
// each beside a least-work function of its calling convention (bench/integer_calls.h), timed
// in turns sample by sample.
#include <vector>

#include "bench/integer_calls.h"
#include "bench/tables.h"
#include "bench/timing.h"

int main() {
  using namespace bench;
  WarmUpClock();
  const std::vector<IntegerArguments> args = MakeIntegerArguments();
  IntegerResults results;
  std::vector<IntegerTableRow> rows;
  for (const IntegerMethod& method : kIntegerMethods) {
    const TimedFunction registered = RegisteredFunction(method);
    const TimedFunction least = LeastWorkFunction(method);
    const std::vector<Timing> timings = Measure(
        {[&] { CallLoop(registered, args, results); }, [&] { CallLoop(least, args, results); }}, 50,
        15, kIntegerArguments);
    rows.push_back({method.name, timings[0].median, timings[1].median});
  }
  KeepWritten(results.integers.data());
  KeepWritten(results.doubles.data());
  PrintIntegerTable(kTimedPlugin, rows);
  return 0;
}
