// Hex dump speed without Google Benchmark, for the Windows build under Wine
// (`wine build/win32/hex_dump_timing.exe`): the same regimes and tables as bench_hex_dump.cpp,
// each beside its yardstick, printed as one table of times per call (best and median of several
// samples), input GB/s and the ratios. The rows of a regime are timed in turns, sample by
// sample (bench/timing.h), so that their ratios hold even on a machine whose clock or load
// changes while it runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/hex_dump_workloads.h"
#include "bench/hexstring_call.h"
#include "bench/tables.h"
#include "bench/timing.h"
#include "methods/hex_dump.h"

namespace {

using namespace bench;

// Hexstring through the stand-in host, its result built by `builder`, `inner` calls per
// sample. Gives the whole call, the plug-in's own share (the call less the time inside
// REALBuildString) and, when `size` is not 0, taking, writing and freeing a buffer of `size`
// bytes after each call, in the same loop so that the heap behaves alike; with a lean result,
// also the least a call whose host copies its result costs.
std::vector<Timing> MeasureCall(const HexstringCall& call, ResultBuilder builder, size_t size,
                                int inner, int samples) {
  std::vector<double> whole, own, takeWriteFree, takeWriteCopyFree;
  CallHexstring(call, builder);  // first touch
  const bool copyFloor = size != 0 && builder == ResultBuilder::kLeanHost;
  for (int s = 0; s < samples; ++s) {
    double w = 0, o = 0, t = 0, c = 0;
    for (int i = 0; i < inner; ++i) {
      const CallTimes times = CallHexstring(call, builder);
      w += times.whole;
      o += times.Own();
      if (size != 0) t += TimeTakeWriteFree(size);
      if (copyFloor) c += TimeTakeWriteCopyFree(size);
    }
    whole.push_back(w / inner);
    own.push_back(o / inner);
    takeWriteFree.push_back(t / inner);
    takeWriteCopyFree.push_back(c / inner);
  }
  return {Summarize(whole), Summarize(own), Summarize(takeWriteFree), Summarize(takeWriteCopyFree)};
}

struct Row {
  std::string regime, what;
  Timing timing;
  size_t input;
};

void PrintRow(const Row& row) {
  std::printf("%-9s %-28s %12.1f %12.1f %9.2f\n", row.regime.c_str(), row.what.c_str(),
              row.timing.best * 1e6, row.timing.median * 1e6,
              static_cast<double>(row.input) / row.timing.best / 1e9);
}

void PrintRatio(const char* what, const Row& a, const Row& b, const char* goal) {
  std::printf("  %-52s %8.4g (%8.4g)  %s\n", what, a.timing.best / b.timing.best,
              a.timing.median / b.timing.median, goal);
}

// The layout table and the size table, each beside its yardstick; all ratios are of medians.
void PrintTables(host::Host& standIn) {
  constexpr int kSamples = 15;
  const std::vector<char> input = RandomBytes(kLayoutInput);
  const auto measure = [&](const NamedLayout& named) {
    const HexDumpLayout layout = TableLayout(named, input);
    const size_t size = OutputSize(layout);
    std::vector<char> out(size);
    CopyBuffers copy = MakeCopyBuffers(size);
    const std::vector<Timing> timings =
        Measure({[&] {
                   korrin::WriteHexDump(layout, static_cast<int64_t>(size), out.data());
                   KeepWritten(out.data());
                 },
                 [&] {
                   std::memcpy(copy.target, copy.source, size);
                   KeepWritten(copy.target);
                 }},
                20, kSamples);
    const HexstringCall call = MakeHexstringCall(standIn, layout);
    const double own = MedianOf(kSamples, [&] { return TimeOwnAndScratch(call).own; });
    return LayoutTableRow{named.name, size, timings[0].median / timings[1].median,
                          own / timings[1].median};
  };
  // The first row once untimed: the first measurement of a run found its memcpy up to 1.5
  // times slower than the rows after it (under Wine), which made that row, every row's
  // measure, look faster than it is.
  measure(kLayoutTable[0]);
  std::vector<LayoutTableRow> layoutRows;
  for (const NamedLayout& named : kLayoutTable) layoutRows.push_back(measure(named));
  PrintLayoutTable(kLayoutInput, layoutRows);

  std::vector<SizeTableRow> sizeRows;
  for (const size_t inputSize : kSizeTable) {
    const std::vector<char> sized = RandomBytes(inputSize);
    const HexstringCall call = MakeHexstringCall(standIn, CommonLayout(sized));
    std::vector<double> own, scratch, leastWork;
    for (int s = 0; s < kSamples; ++s) {
      const OwnAndScratch times = TimeOwnAndScratch(call);
      own.push_back(times.own);
      scratch.push_back(times.scratch);
      leastWork.push_back(times.leastWork);
    }
    sizeRows.push_back(
        {inputSize, Summarize(own).median, Summarize(scratch).median, Summarize(leastWork).median});
  }
  PrintSizeTable(sizeRows);
}

}  // namespace

int main() {
  WarmUpClock();
  std::vector<Row> rows;
  const auto add = [&](const char* regime, std::vector<const char*> names,
                       std::vector<std::function<void()>> calls, int inner, int samples,
                       size_t input) {
    const std::vector<Timing> timings = Measure(calls, inner, samples);
    for (size_t i = 0; i < names.size(); ++i) rows.push_back({regime, names[i], timings[i], input});
  };
  const int samples = 25;

  // Warm: 64 KiB, layout (2, 16, "", CR LF, " ", "").
  const std::vector<char> warmInput = RandomBytes(kWarmInput);
  const HexDumpLayout common = CommonLayout(warmInput);
  const size_t commonSize = OutputSize(common);
  std::vector<char> warmOut(commonSize);
  CopyBuffers copy = MakeCopyBuffers(commonSize);
  add("warm",
      {"HexDump", "HexDump, SSE2 only", "malloc + HexDump + free", "memcpy of the output's size",
       "naive per-byte formatter", "malloc + write + free"},
      {[&] {
         korrin::WriteHexDump(common, static_cast<int64_t>(commonSize), warmOut.data());
         KeepWritten(warmOut.data());
       },
       [&] {
         korrin::WriteHexDumpBaseline(common, static_cast<int64_t>(commonSize), warmOut.data());
         KeepWritten(warmOut.data());
       },
       [&] {
         char* out = static_cast<char*>(std::malloc(commonSize + 1));  // and the host's NUL
         korrin::WriteHexDump(common, static_cast<int64_t>(commonSize), out);
         out[commonSize] = '\0';
         KeepWritten(out);
         std::free(out);
       },
       [&] {
         std::memcpy(copy.target, copy.source, commonSize);
         KeepWritten(copy.target);
       },
       [&] {
         NaiveDump(reinterpret_cast<const unsigned char*>(warmInput.data()), warmInput.size(), 16,
                   ' ', "\r\n", warmOut.data());
         KeepWritten(warmOut.data());
       },
       [&] {
         char* out = static_cast<char*>(std::malloc(commonSize + 1));
         std::memset(out, 'x', commonSize + 1);
         KeepWritten(out);
         std::free(out);
       }},
      200, samples, kWarmInput);

  // Cold: 64 MiB, same layout, a fresh output each call.
  const std::vector<char> coldInput = RandomBytes(kColdInput);
  const HexDumpLayout cold = CommonLayout(coldInput);
  const size_t coldSize = OutputSize(cold);
  add("cold", {"malloc + HexDump + free", "malloc + write + free"},
      {[&] {
         char* out = static_cast<char*>(std::malloc(coldSize + 1));
         korrin::WriteHexDump(cold, static_cast<int64_t>(coldSize), out);
         out[coldSize] = '\0';
         KeepWritten(out);
         std::free(out);
       },
       [&] {
         char* out = static_cast<char*>(std::malloc(coldSize + 1));
         std::memset(out, 'x', coldSize + 1);
         KeepWritten(out);
         std::free(out);
       }},
      1, 9, kColdInput);

  // Warm: 64 KiB, layout (3, 7, "> ", "<" LF, "-", "ab").
  const HexDumpLayout odd = OddLayout(warmInput);
  const size_t oddSize = OutputSize(odd);
  std::vector<char> oddOut(oddSize);
  CopyBuffers oddCopy = MakeCopyBuffers(oddSize);
  add("warm odd", {"HexDump", "memcpy of the output's size"},
      {[&] {
         korrin::WriteHexDump(odd, static_cast<int64_t>(oddSize), oddOut.data());
         KeepWritten(oddOut.data());
       },
       [&] {
         std::memcpy(oddCopy.target, oddCopy.source, oddSize);
         KeepWritten(oddCopy.target);
       }},
      50, samples, kWarmInput);

  // Hexstring as the host calls it, through the stand-in host.
  host::Host standIn;
  LoadTimedPlugin(standIn);
  const auto addCall = [&](const char* regime, const HexstringCall& call, ResultBuilder builder,
                           bool takeWriteFree, int inner, int callSamples, size_t input) {
    const std::vector<Timing> timings =
        MeasureCall(call, builder, takeWriteFree ? call.resultSize : 0, inner, callSamples);
    rows.push_back({regime, "Hexstring call", timings[0], input});
    rows.push_back({regime, "Hexstring, plug-in's own", timings[1], input});
    if (takeWriteFree) rows.push_back({regime, "take + write + free", timings[2], input});
    if (takeWriteFree && builder == ResultBuilder::kLeanHost)
      rows.push_back({regime, "take + write + copy + free", timings[3], input});
  };
  constexpr ResultBuilder kStandIn = ResultBuilder::kStandInHost, kLean = ResultBuilder::kLeanHost;
  const HexstringCall warmCall = MakeHexstringCall(standIn, common);
  const HexstringCall coldCall = MakeHexstringCall(standIn, cold);
  const HexstringCall oddCall = MakeHexstringCall(standIn, OddLayout(coldInput));
  addCall("call warm", warmCall, kStandIn, true, 50, samples, kWarmInput);
  addCall("call cold", coldCall, kStandIn, true, 1, 9, kColdInput);
  addCall("call odd", oddCall, kStandIn, true, 1, 9, kColdInput);
  addCall("call nul", MakeHexstringCall(standIn, NulLineendLayout(coldInput)), kStandIn, false, 20,
          9, kColdInput);
  // The same calls with the result built as a production host builds a string: one
  // allocation of record and bytes, one copy.
  addCall("lean warm", warmCall, kLean, true, 50, samples, kWarmInput);
  addCall("lean cold", coldCall, kLean, true, 1, 9, kColdInput);
  addCall("lean odd", oddCall, kLean, true, 1, 9, kColdInput);

  std::printf("%-9s %-28s %12s %12s %9s\n", "regime", "", "best us", "median us", "in GB/s");
  for (const Row& row : rows) PrintRow(row);
  std::printf("\nratios, time over time (best of the samples; of the medians in brackets):\n");
  PrintRatio("warm: HexDump / memcpy of the output's size", rows[0], rows[3], "goal <= 5");
  PrintRatio("warm: HexDump SSE2 only / memcpy", rows[1], rows[3], "");
  PrintRatio("warm: malloc + HexDump + free / memcpy", rows[2], rows[3], "");
  PrintRatio("warm: malloc + HexDump + free / malloc + write + free", rows[2], rows[5], "");
  PrintRatio("warm: naive per-byte / HexDump (speed-up)", rows[4], rows[0], "");
  PrintRatio("cold: malloc + HexDump + free / malloc + write + free", rows[6], rows[7],
             "goal <= 1.5");
  PrintRatio("warm odd: HexDump / memcpy of the output's size", rows[8], rows[9], "");
  const auto row = [&](const char* regime, const char* what) -> const Row& {
    for (const Row& r : rows)
      if (r.regime == regime && r.what == what) return r;
    std::abort();
  };
  const Row& memcpyRow = rows[3];
  constexpr const char* kCall = "Hexstring call";
  constexpr const char* kOwn = "Hexstring, plug-in's own";
  constexpr const char* kTakeWriteFree = "take + write + free";
  // The warm call over the warm memcpy, and its own share over the take, write and free
  // beside it.
  const auto printWarm = [&](const char* regime) {
    PrintRatio("warm: own / memcpy of the output's size", row(regime, kOwn), memcpyRow,
               "goal <= 5");
    PrintRatio("warm: own / take + write + free (same loop)", row(regime, kOwn),
               row(regime, kTakeWriteFree), "the floor the ownership leaves");
    PrintRatio("warm: call / memcpy of the output's size", row(regime, kCall), memcpyRow,
               "the host's copies included");
  };
  // The cold call of each layout, and its own share, over the take, write and free beside it.
  const auto printCold = [&](const char* commonRegime, const char* oddRegime) {
    for (const char* regime : {commonRegime, oddRegime}) {
      const bool isOdd = regime == oddRegime;
      PrintRatio(isOdd ? "cold (3, 7, ...): call / take + write + free"
                       : "cold: call / take + write + free",
                 row(regime, kCall), row(regime, kTakeWriteFree),
                 isOdd ? "goal <= 1.5" : "goal <= 1.3");
      PrintRatio(
          isOdd ? "cold (3, 7, ...): own / take + write + free" : "cold: own / take + write + free",
          row(regime, kOwn), row(regime, kTakeWriteFree), "");
    }
  };
  std::printf("\nHexstring through the stand-in host (own: the call less REALBuildString):\n");
  printWarm("call warm");
  printCold("call cold", "call odd");
  PrintRatio("cold: NUL lineend call / the common call", row("call nul", kCall),
             row("call cold", kCall), "goal <= 0.01");
  std::printf(
      "\nHexstring, its result built by a lean host string builder (one malloc, one "
      "memcpy):\n");
  printWarm("lean warm");
  printCold("lean cold", "lean odd");
  static constexpr const char* kCopyFloors[][2] = {
      {"lean warm", "warm: call / take + write + copy + free"},
      {"lean cold", "cold: call / take + write + copy + free"},
      {"lean odd", "cold (3, 7, ...): call / take + write + copy + free"}};
  for (const auto& [regime, what] : kCopyFloors)
    PrintRatio(what, row(regime, kCall), row(regime, "take + write + copy + free"),
               "the least with a copying host");
  std::printf("\ngoals: warm >= 2 GB/s of input (%.2f), warm odd >= 0.5 GB/s (%.2f)\n",
              static_cast<double>(kWarmInput) / rows[0].timing.best / 1e9,
              static_cast<double>(kWarmInput) / rows[8].timing.best / 1e9);
  PrintTables(standIn);
  return 0;
}
