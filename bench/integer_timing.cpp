// The integer methods per call without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/integer_timing.exe`): the registered functions of the plug-in library,
// each beside least-work functions of its calling convention (bench/integer_calls.h), timed in
// turns sample by sample. `integer_timing PLUGIN` times another build of the plug-in library.
#include <vector>

#include "bench/integer_calls.h"
#include "bench/tables.h"
#include "bench/timing.h"

int main(int argc, char** argv) {
  using namespace bench;
  if (argc > 1) gTimedPlugin = argv[1];
  WarmUpClock();
  const std::vector<IntegerArguments> args = MakeIntegerArguments();
  IntegerResults results;
  std::vector<IntegerTableRow> rows;
  for (const IntegerMethod& method : kIntegerMethods) {
    const TimedFunction registered = RegisteredFunction(method);
    const TimedFunction least = LeastWorkFunction(method);
    const TimedFunction libraryLeast = LeastWorkFunction(method, LeastWorkPlace::kLibrary);
    const std::vector<Timing> t = Measure(
        {[&] { CallLoop(registered, args, results); }, [&] { CallLoop(least, args, results); },
         [&] { CallLoop(libraryLeast, args, results); }},
        20, 41, kIntegerArguments);
    rows.push_back(
        {method.name, t[0].median, t[1].median, t[2].median, t[0].best, t[1].best, t[2].best});
  }
  KeepWritten(results.integers.data());
  KeepWritten(results.doubles.data());
  PrintIntegerTable(gTimedPlugin, rows);
  return 0;
}
