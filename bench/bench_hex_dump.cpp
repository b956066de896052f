// Hex dump speed, each regime beside its yardstick in the same run:
// - warm: 64 KiB of input formatted again and again into the same output, layout
//   (2, 16, "", CR LF, " ", ""), against a memcpy of a buffer of the output's size and a plain
//   per-byte formatter of the same layout; and the whole call as the method makes it (malloc,
//   format, free) against malloc, write and free of the same size;
// - cold: 64 MiB of input, the same layout, into a freshly allocated output each time, against
//   writing as many bytes into freshly allocated memory;
// - warm, layout (3, 7, "> ", "<" LF, "-", "ab").
// Bytes per second count input bytes throughout, so the rows of a regime compare directly; the
// ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/hex_dump_workloads.h"
#include "bench/hexstring_call.h"
#include "bench/median_reporter.h"
#include "bench/tables.h"
#include "bench/timing.h"
#include "methods/hex_dump.h"

namespace {

using namespace bench;

const std::vector<char>& Input(size_t size) {
  static std::map<size_t, std::vector<char>> inputs;
  std::vector<char>& input = inputs[size];
  if (input.empty()) {
    input = RandomBytes(size);
  }
  return input;
}

void SetInputBytes(benchmark::State& state, size_t input, size_t output) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input));
  state.counters["output_bytes"] = static_cast<double>(output);
}

// ---- The measured calls, by layout and input size ------------------------------------------

using LayoutOf = HexDumpLayout (*)(const std::vector<char>&);
using Writer = void (*)(const HexDumpLayout&, int64_t, char*);

// Formatting again and again into the same output.
template <LayoutOf Layout, size_t InputSize, Writer Write = korrin::WriteHexDump>
void BM_FormatInPlace(benchmark::State& state) {
  const HexDumpLayout layout = Layout(Input(InputSize));
  std::vector<char> out(OutputSize(layout));
  for (auto _ : state) {
    Write(layout, static_cast<int64_t>(out.size()), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, InputSize, out.size());
}

// The call as the method makes it: a new output and its NUL, formatted, then freed.
template <size_t InputSize, LayoutOf Layout = CommonLayout>
void BM_MallocFormatFree(benchmark::State& state) {
  const HexDumpLayout layout = Layout(Input(InputSize));
  const size_t size = OutputSize(layout);
  for (auto _ : state) {
    char* out = static_cast<char*>(std::malloc(size + 1));
    korrin::WriteHexDump(layout, static_cast<int64_t>(size), out);
    out[size] = '\0';
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    std::free(out);
  }
  SetInputBytes(state, InputSize, size);
}

// Its yardstick: as many bytes written into freshly allocated memory.
template <size_t InputSize, LayoutOf Layout = CommonLayout>
void BM_MallocWriteFree(benchmark::State& state) {
  const size_t size = OutputSize(Layout(Input(InputSize)));
  for (auto _ : state) {
    char* out = static_cast<char*>(std::malloc(size + 1));
    std::memset(out, 'x', size + 1);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    std::free(out);
  }
  SetInputBytes(state, InputSize, size);
}

// A copy of a buffer of `size` bytes again and again, as warm as the output of `input` bytes
// formatted again and again.
void MemcpyOf(benchmark::State& state, size_t size, size_t input) {
  CopyBuffers copy = MakeCopyBuffers(size);
  for (auto _ : state) {
    std::memcpy(copy.target, copy.source, size);
    benchmark::DoNotOptimize(copy.target);
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, input, size);
}

// A copy of a buffer the output's size, equally warm.
template <LayoutOf Layout>
void BM_MemcpyOfOutputSize(benchmark::State& state) {
  MemcpyOf(state, OutputSize(Layout(Input(kWarmInput))), kWarmInput);
}

void BM_WarmNaive(benchmark::State& state) {
  const std::vector<char>& input = Input(kWarmInput);
  const size_t size = OutputSize(CommonLayout(input));
  std::vector<char> out(size);
  for (auto _ : state) {
    NaiveDump(reinterpret_cast<const unsigned char*>(input.data()), input.size(), 16, ' ', "\r\n",
              out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, kWarmInput, size);
}

// ---- Hexstring at the call ----------------------------------------------------------------

// The stand-in host with the plug-in loaded, for the whole run.
host::Host& TheHost() { return host::SharedHost(&detail::TimedEntry); }

// One call's host strings per layout and input, made once and shared by the rows that use them.
template <LayoutOf Layout, size_t InputSize>
const HexstringCall& CallOf() {
  static const HexstringCall call = MakeHexstringCall(TheHost(), Layout(Input(InputSize)));
  return call;
}

// The registered Hexstring called through the stand-in host, its result built by `Builder`
// and released after. The time is the whole call; counters give the plug-in's own share (the
// call less the time inside REALBuildString) and, when `TakeWriteFree`, the time to take,
// write and free one buffer of the output's size, timed in the same loop so that the heap
// behaves alike; with a lean result, also the least a call whose host copies its result costs.
template <LayoutOf Layout, size_t InputSize, bool TakeWriteFree,
          ResultBuilder Builder = ResultBuilder::kStandInHost>
void BM_Call(benchmark::State& state) {
  const HexstringCall& call = CallOf<Layout, InputSize>();
  const size_t size = OutputSize(Layout(Input(InputSize)));
  constexpr bool kCopyFloor = TakeWriteFree && Builder == ResultBuilder::kLeanHost;
  double whole = 0, own = 0, takeWriteFree = 0, takeWriteCopyFree = 0;
  for (auto _ : state) {
    const CallTimes times = CallHexstring(call, Builder);
    whole += times.whole;
    own += times.Own();
    state.SetIterationTime(times.whole);
    if constexpr (TakeWriteFree) takeWriteFree += TimeTakeWriteFree(size);
    if constexpr (kCopyFloor) takeWriteCopyFree += TimeTakeWriteCopyFree(size);
  }
  SetInputBytes(state, InputSize, call.resultSize);
  using benchmark::Counter;
  state.counters["own_us"] = Counter(own * 1e6, Counter::kAvgIterations);
  state.counters["whole_us"] = Counter(whole * 1e6, Counter::kAvgIterations);
  if (TakeWriteFree) {
    state.counters["take_write_free_us"] = Counter(takeWriteFree * 1e6, Counter::kAvgIterations);
  }
  if (kCopyFloor) {
    state.counters["write_copy_us"] = Counter(takeWriteCopyFree * 1e6, Counter::kAvgIterations);
  }
}

#define KORRIN_BENCH(function, name) \
  BENCHMARK(function)->Name(name)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)

// Warm: 64 KiB, layout (2, 16, "", CR LF, " ", "").
KORRIN_BENCH((BM_FormatInPlace<CommonLayout, kWarmInput>), "warm/HexDump");
KORRIN_BENCH((BM_FormatInPlace<CommonLayout, kWarmInput, korrin::WriteHexDumpBaseline>),
             "warm/HexDumpBaseline");
KORRIN_BENCH(BM_MallocFormatFree<kWarmInput>, "warm/MallocHexDumpFree");
KORRIN_BENCH(BM_MallocWriteFree<kWarmInput>, "warm/MallocWriteFree");
KORRIN_BENCH(BM_MemcpyOfOutputSize<CommonLayout>, "warm/MemcpyOfOutputSize");
KORRIN_BENCH(BM_WarmNaive, "warm/NaivePerByte");

// Cold: 64 MiB, the same layout, into freshly allocated memory.
KORRIN_BENCH(BM_MallocFormatFree<kColdInput>, "cold/MallocHexDumpFree")
    ->Unit(benchmark::kMillisecond);
KORRIN_BENCH(BM_MallocWriteFree<kColdInput>, "cold/MallocWriteFree")->Unit(benchmark::kMillisecond);
KORRIN_BENCH((BM_MallocFormatFree<kColdInput, OddLayout>), "cold_odd/MallocHexDumpFree")
    ->Unit(benchmark::kMillisecond);
KORRIN_BENCH((BM_MallocWriteFree<kColdInput, OddLayout>), "cold_odd/MallocWriteFree")
    ->Unit(benchmark::kMillisecond);

// Odd groups and texts of several bytes: (3, 7, "> ", "<" LF, "-", "ab").
KORRIN_BENCH((BM_FormatInPlace<OddLayout, kWarmInput>), "warm_odd/HexDump");
KORRIN_BENCH(BM_MemcpyOfOutputSize<OddLayout>, "warm_odd/MemcpyOfOutputSize");

// Hexstring as the host calls it: warm 64 KiB, cold 64 MiB in both layouts, and the call
// whose NUL lineend keeps the first line alone.
KORRIN_BENCH((BM_Call<CommonLayout, kWarmInput, true>), "call/warm")->UseManualTime();
KORRIN_BENCH((BM_Call<CommonLayout, kColdInput, true>), "call/cold")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
KORRIN_BENCH((BM_Call<OddLayout, kColdInput, true>), "call/cold_odd")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
KORRIN_BENCH((BM_Call<NulLineendLayout, kColdInput, false>), "call/cold_nul_lineend")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same calls with the result built as a production host builds a string: one allocation
// of record and bytes, one copy.
constexpr ResultBuilder kLean = ResultBuilder::kLeanHost;
KORRIN_BENCH((BM_Call<CommonLayout, kWarmInput, true, kLean>), "call/warm_lean")->UseManualTime();
KORRIN_BENCH((BM_Call<CommonLayout, kColdInput, true, kLean>), "call/cold_lean")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
KORRIN_BENCH((BM_Call<OddLayout, kColdInput, true, kLean>), "call/cold_odd_lean")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#undef KORRIN_BENCH

// ---- The tables ----------------------------------------------------------------------------
// Registered from main, one row per entry of the tables in the workload headers.

std::string LayoutName(size_t row, const char* what) {
  return std::string("layout/") + std::to_string(row) + "/" + what;
}
std::string SizeName(size_t size) { return "size/" + std::to_string(size); }

// The kernel alone, formatting a warm input into the same output again and again.
void LayoutKernel(benchmark::State& state, size_t row) {
  const HexDumpLayout layout = TableLayout(kLayoutTable[row], Input(kLayoutInput));
  std::vector<char> out(OutputSize(layout));
  for (auto _ : state) {
    korrin::WriteHexDump(layout, static_cast<int64_t>(out.size()), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, kLayoutInput, out.size());
}

// A warm memcpy of the layout's output size.
void LayoutMemcpy(benchmark::State& state, size_t row) {
  MemcpyOf(state, OutputSize(TableLayout(kLayoutTable[row], Input(kLayoutInput))), kLayoutInput);
}

// The registered Hexstring called through the stand-in host with a lean result, in loops timed
// as a whole (bench/hexstring_call.h). Counters give a call's own share (the call less the
// host's build of its result) and a scratch buffer of the output's size taken, written and
// freed in the same loop; the iteration time is the whole of both loops.
void OwnTimeOfCall(benchmark::State& state, const HexstringCall& call) {
  double own = 0, scratch = 0, leastWork = 0;
  for (auto _ : state) {
    const OwnAndScratch times = TimeOwnAndScratch(call);
    own += times.own;
    scratch += times.scratch;
    leastWork += times.leastWork;
  }
  using benchmark::Counter;
  state.counters["own_us"] = Counter(own * 1e6, Counter::kAvgIterations);
  state.counters["take_write_free_us"] = Counter(scratch * 1e6, Counter::kAvgIterations);
  state.counters["least_work_us"] = Counter(leastWork * 1e6, Counter::kAvgIterations);
}

void LayoutCall(benchmark::State& state, size_t row) {
  static std::map<size_t, HexstringCall> calls;
  if (calls.count(row) == 0) {
    calls.emplace(
        row, MakeHexstringCall(TheHost(), TableLayout(kLayoutTable[row], Input(kLayoutInput))));
  }
  OwnTimeOfCall(state, calls.at(row));
}

void SizeCall(benchmark::State& state, size_t size) {
  static std::map<size_t, HexstringCall> calls;
  if (calls.count(size) == 0)
    calls.emplace(size, MakeHexstringCall(TheHost(), CommonLayout(Input(size))));
  OwnTimeOfCall(state, calls.at(size));
}

void RegisterTables() {
  for (size_t row = 0; row < std::size(kLayoutTable); ++row) {
    AddRepeated(LayoutName(row, "kernel"), [row](benchmark::State& s) { LayoutKernel(s, row); });
    AddRepeated(LayoutName(row, "call"), [row](benchmark::State& s) { LayoutCall(s, row); });
    AddRepeated(LayoutName(row, "memcpy"), [row](benchmark::State& s) { LayoutMemcpy(s, row); });
  }
  for (const size_t size : kSizeTable) {
    AddRepeated(SizeName(size), [size](benchmark::State& s) {
      SizeCall(s, size);
    })->Unit(benchmark::kMicrosecond);
  }
}

// ---- Ratios --------------------------------------------------------------------------------

// The layout table and the size table from the medians the reporter kept.
void PrintTables(const MedianReporter& reporter) {
  std::vector<LayoutTableRow> layoutRows;
  for (size_t row = 0; row < std::size(kLayoutTable); ++row) {
    if (!reporter.Has(LayoutName(row, "memcpy"))) continue;  // filtered out
    const double memcpy = reporter.At(LayoutName(row, "memcpy"));
    layoutRows.push_back(
        {kLayoutTable[row].name,
         OutputSize(TableLayout(kLayoutTable[row], std::vector<char>(kLayoutInput))),
         reporter.At(LayoutName(row, "kernel")) / memcpy,
         reporter.At(LayoutName(row, "call") + ".own_us") / memcpy});
  }
  if (!layoutRows.empty()) PrintLayoutTable(kLayoutInput, layoutRows);
  std::vector<SizeTableRow> sizeRows;
  for (const size_t size : kSizeTable) {
    const std::string name = SizeName(size);
    if (!reporter.Has(name + ".own_us")) continue;
    sizeRows.push_back({size, reporter.At(name + ".own_us"),
                        reporter.At(name + ".take_write_free_us"),
                        reporter.At(name + ".least_work_us")});
  }
  if (!sizeRows.empty()) PrintSizeTable(sizeRows);
}

// The ratios of the medians the reporter kept, then the tables and the speeds.
void PrintRatios(const MedianReporter& reporter) {
  const auto ratio = [&](const std::string& a, const std::string& b, const char* note) {
    if (!reporter.Has(a) || !reporter.Has(b)) return;
    std::printf("  %-30s / %-30s %9.4g  %s\n", a.c_str(), b.c_str(),
                reporter.At(a) / reporter.At(b), note);
  };
  const auto speed = [&](const std::string& name, size_t input, const char* note) {
    if (!reporter.Has(name)) return;
    std::printf("  %-24s %7.2f  %s\n", name.c_str(),
                static_cast<double>(input) / reporter.At(name) / 1e9, note);
  };
  struct RatioRow {
    const char* heading;  // printed before the row when not null
    const char* a;
    const char* b;
    const char* note;
  };
  static constexpr RatioRow kRatios[] = {
      {"ratios (time / time, medians of the repetitions)", "warm/HexDump",
       "warm/MemcpyOfOutputSize", "goal <= 5"},
      {nullptr, "warm/HexDumpBaseline", "warm/MemcpyOfOutputSize", "SSE2 only"},
      {nullptr, "warm/MallocHexDumpFree", "warm/MemcpyOfOutputSize",
       "the call as the method makes it"},
      {nullptr, "warm/MallocHexDumpFree", "warm/MallocWriteFree",
       "the same, over the allocation alone"},
      {nullptr, "warm/NaivePerByte", "warm/HexDump", "speed-up over the per-byte formatter"},
      {nullptr, "cold/MallocHexDumpFree", "cold/MallocWriteFree", "goal <= 1.5"},
      {nullptr, "cold_odd/MallocHexDumpFree", "cold_odd/MallocWriteFree",
       "(3, 7, ...) over a fresh-page write, goal <= 1.2"},
      {nullptr, "warm_odd/HexDump", "warm_odd/MemcpyOfOutputSize", ""},
      {"Hexstring through the stand-in host (own: the call less REALBuildString)",
       "call/warm.own_us", "warm/MemcpyOfOutputSize", "goal <= 5"},
      {nullptr, "call/warm.own_us", "call/warm.take_write_free_us",
       "the floor the ownership leaves"},
      {nullptr, "call/warm.whole_us", "warm/MemcpyOfOutputSize", "the host's copies included"},
      {nullptr, "call/cold", "call/cold.take_write_free_us", "goal <= 1.3"},
      {nullptr, "call/cold.own_us", "call/cold.take_write_free_us", "own share"},
      {nullptr, "call/cold_odd", "call/cold_odd.take_write_free_us", "goal <= 1.5"},
      {nullptr, "call/cold_odd.own_us", "call/cold_odd.take_write_free_us",
       "own share, goal <= 1.2"},
      {nullptr, "call/cold_nul_lineend", "call/cold", "goal <= 0.01"},
      {"Hexstring, its result built by a lean host string builder (one malloc, one memcpy)",
       "call/warm_lean.whole_us", "warm/MemcpyOfOutputSize", "whole call"},
      {nullptr, "call/warm_lean.own_us", "warm/MemcpyOfOutputSize", "own share"},
      {nullptr, "call/warm_lean.own_us", "call/warm_lean.take_write_free_us",
       "the floor the ownership leaves"},
      {nullptr, "call/warm_lean.whole_us", "call/warm_lean.write_copy_us",
       "over write + copy, the least with a copying host"},
      {nullptr, "call/cold_lean", "call/cold_lean.take_write_free_us", "goal <= 1.3"},
      {nullptr, "call/cold_lean.own_us", "call/cold_lean.take_write_free_us", "own share"},
      {nullptr, "call/cold_lean", "call/cold_lean.write_copy_us",
       "over write + copy, the least with a copying host"},
      {nullptr, "call/cold_odd_lean", "call/cold_odd_lean.take_write_free_us", "goal <= 1.5"},
      {nullptr, "call/cold_odd_lean.own_us", "call/cold_odd_lean.take_write_free_us", "own share"},
      {nullptr, "call/cold_odd_lean", "call/cold_odd_lean.write_copy_us",
       "over write + copy, the least with a copying host"},
  };
  for (const RatioRow& row : kRatios) {
    if (row.heading != nullptr) std::printf("\n%s:\n", row.heading);
    ratio(row.a, row.b, row.note);
  }
  PrintTables(reporter);
  std::printf("\ninput GB/s:\n");
  speed("warm/HexDump", kWarmInput, "goal >= 2");
  speed("warm/MallocHexDumpFree", kWarmInput, "");
  speed("warm/NaivePerByte", kWarmInput, "");
  speed("cold/MallocHexDumpFree", kColdInput, "");
  speed("warm_odd/HexDump", kWarmInput, "goal >= 0.5");
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(
      argc, argv,
      [] {
        RegisterTables();
        WarmUpClock();
      },
      PrintRatios);
}
