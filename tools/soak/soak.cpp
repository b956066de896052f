// soak: loads the plug-in through the stand-in host and calls everything it registers, round
// after round, with arguments drawn at random from each type's edge values and ordinary values:
// every global method, every method of every class extension, the constructor and every
// property of every class. After every call the host's accounting must be clean; a crash, a
// host fault, a wait of Delay that takes too long or memory that grows is a failure. At the
// end each target is called a few thousand times alone, with the same arguments, to show the
// smallest leak.
//
//   soak [--seconds N | --calls N] [--seed S] [--plugin FILE] [--timeout-ms T] [--record FILE]
//        [--repeats N]
//
// The seed is printed first; the same seed with --calls gives the same calls again, so a
// failure can be replayed. Exit 0 only when nothing was found. With --record every call of the
// random rounds is written to FILE, a line each (record.h), the same text on every platform:
// scripts/lockstep.sh runs one seed through the shipped DLL and the native module and compares
// the two records; a recording run leaves out the second phase.
//
// The calls are the engine's (host/engine.h), the one korrin-host check --run makes too: the
// soak is a long run of it. This file is the run, in its two phases; beside it: command_line
// (the options), policy (what the soak doesn't ask for and checks beyond the accounting),
// memory (the gauges), crash_report (a crash or a hang, reported), values (every modelled
// call's result and arguments compared with the method's model).
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "command_line.h"
#include "crash_report.h"
#include "host/draw.h"
#include "host/engine.h"
#include "host/standin_host.h"
#include "host/text.h"
#include "host/watchdog.h"
#include "memory.h"
#include "policy.h"
#include "record.h"

namespace soak {
namespace {

// How memory is judged, two ways.
// 1. The process's private bytes, read every 256 calls of the random rounds. They rise and fall
//    by megabytes as the host's quarantine of freed objects (guarded pages, up to 512 objects)
//    fills with large or small ones, so single readings are no measure: the gauge (memory.h)
//    compares floors, and the late one may lie at most kPrivateSlack above the early one.
// 2. After that, each target alone, called over and over with one and the same arguments (the
//    same draws each time), so the quarantine holds objects of the same sizes and the heaps'
//    bytes in use settle to one figure: after kFocusWarmUp calls (twice the quarantine's 512
//    objects, so it is full whatever a call releases), the judged calls (--repeats, 2048 unless
//    said) may leave them at most kFocusSlackPerCall bytes a call higher: a leak of 2 bytes a
//    call in any one target is seen, however many calls are judged.
constexpr std::int64_t kPrivateSlack = std::int64_t{1} << 20;
constexpr int kFocusWarmUp = 1024;
constexpr std::int64_t kFocusSlackPerCall = 2;
// A run stops after this many failures.
constexpr int kMostFailures = 10;

using Clock = std::chrono::steady_clock;

void ReportFailure(const Progress& progress, const host::Entry& t, const host::Engine& engine,
                   const std::string& failure) {
  std::fprintf(
      stderr, "soak: FAILED in call %" PRIu64 " (seed %" PRIu64 "), %s\n  arguments: %s\n  %s\n",
      progress.call, progress.seed, t.display.c_str(), engine.Arguments().c_str(), failure.c_str());
}

// The first phase: every target once a round, in a shuffled order, until the time or the calls
// of `options` are used up or too many calls failed; the private bytes judged over it. Returns
// the failures.
int RandomRounds(std::vector<host::Entry>& targets, host::Engine& engine, const Options& options,
                 Progress& progress, Recorder* recorder) {
  host::Draw order(progress.seed ^ 0x9E3779B97F4A7C15u);
  std::uint64_t rounds = 0;
  const auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto share = [&] {
    return options.calls != 0
               ? static_cast<double>(progress.call) / static_cast<double>(options.calls)
               : elapsed() / static_cast<double>(options.seconds);
  };
  Gauge privateBytes{"private bytes", &PrivateBytes, kPrivateSlack};
  auto sample = [&] { privateBytes.Sample(share()); };
  sample();
  int failures = 0;
  bool done = false;
  while (!done) {
    order.Shuffle(targets.begin(), targets.end());
    for (const host::Entry& t : targets) {
      if (share() >= 1.0) {
        done = true;
        break;
      }
      ++progress.call;
      progress.current = t.display.c_str();
      const host::CallOutcome outcome = engine.CallRandom(t);
      if (recorder) recorder->Write(progress.call, t, outcome);
      const std::string failure = FailureText(outcome);
      if (!failure.empty()) {
        ReportFailure(progress, t, engine, failure);
        if (++failures >= kMostFailures) done = true;
        if (done) break;
      }
      if (progress.call % 256 == 0) sample();
    }
    ++rounds;
  }
  const double took = elapsed();
  sample();

  std::printf("soak: %" PRIu64
              " calls of %zu methods, constructors and properties in %.1f s"
              " (%" PRIu64 " rounds)\n",
              progress.call, targets.size(), took, rounds);
  if (!privateBytes.Judge()) ++failures;
  return failures;
}

// The second phase: each target in registration order, kFocusWarmUp + `judged` times with the
// draws of a seed of its own; the heaps' bytes judged over the last `judged` calls. Returns the
// failures, counted on from `failures`.
int FocusedRepeats(const std::vector<host::Entry>& fixed, host::Engine& engine, Progress& progress,
                   int judged, int failures) {
  const std::int64_t slack = kFocusSlackPerCall * judged;
  std::int64_t most = INT64_MIN;
  std::string mostBy;
  for (std::size_t i = 0; i < fixed.size() && failures < kMostFailures; ++i) {
    const host::Entry& t = fixed[i];
    progress.current = t.display.c_str();
    std::int64_t before = 0;
    for (int k = 0; k < kFocusWarmUp + judged; ++k) {
      if (k == kFocusWarmUp) before = HeapBytes();
      engine.Reseed(progress.seed + 1 + i);
      ++progress.call;
      const std::string failure = FailureText(engine.CallRandom(t));
      if (!failure.empty()) {
        ReportFailure(progress, t, engine, failure);
        ++failures;
        break;
      }
    }
    const std::int64_t grew = HeapBytes() - before;
    if (grew > most) {
      most = grew;
      mostBy = t.display;
    }
    if (grew > slack) {
      std::fprintf(stderr,
                   "soak: FAILED: %s: the heaps hold %" PRId64
                   " bytes more after %d more calls with the same arguments (%s)\n",
                   t.display.c_str(), grew, judged, engine.Arguments().c_str());
      ++failures;
    }
  }
  if (most <= 0) mostBy = "none";
  std::printf(
      "soak: each of %zu targets %d times with the same arguments: the heaps' bytes in"
      " use moved by at most %" PRId64 " over the last %d calls (most by: %s)\n",
      fixed.size(), kFocusWarmUp + judged, most, judged, mostBy.c_str());
  return failures;
}

int Run(int argc, char** argv) {
  // Read by the crash report, which lasts as long as the process.
  static Progress progress;
  ReportCrashes(progress);
  const std::optional<Options> options = ReadCommandLine(argc, argv, kDefaultPlugin);
  if (!options) return 2;
  progress.seed = options->seed
                      ? *options->seed
                      : std::random_device{}() ^
                            static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  std::printf("soak: seed %" PRIu64 " (replay: --seed %" PRIu64 " --calls N)\n", progress.seed,
              progress.seed);
  std::fflush(stdout);

  host::Host h;
  std::string error;
  if (!h.LoadLibraryFile(options->plugin, &error)) {
    std::fprintf(stderr, "soak: %s: %s\n", options->plugin.c_str(), error.c_str());
    return 2;
  }
  if (std::vector<std::string> faults = h.CheckAccounting(); !faults.empty()) {
    for (const std::string& f : faults)
      std::fprintf(stderr, "soak: FAILED: loading: %s\n", f.c_str());
    return 1;
  }
  std::vector<host::Entry> targets;
  for (host::Entry& e : host::Entries(h))
    if (e.uncallable.empty()) targets.push_back(std::move(e));
  const std::vector<host::Entry> fixed = targets;  // registration order, for the second phase
  if (targets.empty()) {
    std::fprintf(stderr, "soak: %s registers nothing\n", options->plugin.c_str());
    return 1;
  }

  std::FILE* recordFile = nullptr;
  if (!options->record.empty() && !(recordFile = std::fopen(options->record.c_str(), "wb"))) {
    std::fprintf(stderr, "soak: cannot write %s\n", options->record.c_str());
    return 2;
  }
  std::optional<Recorder> recorder;
  if (recordFile) recorder.emplace(recordFile, progress.seed);
  ValueCheck values(h);
  host::Engine engine(
      h, progress.seed,
      recorder ? Recording(SoakHooks(h, values), h, *recorder) : SoakHooks(h, values));
  // A call that never returns ends the run with its report (crash_report.h).
  host::Watchdog watchdog(std::chrono::milliseconds(options->timeoutMs),
                          [&] { ReportHang(engine.Current(), h.Log(), options->timeoutMs); });
  engine.SetWatchdog(&watchdog, static_cast<double>(options->timeoutMs) / 1000.0);
  const auto start = Clock::now();
  int failures = RandomRounds(targets, engine, *options, progress, recorder ? &*recorder : nullptr);
  const std::uint64_t randomCalls = progress.call;
  if (recordFile && std::fclose(recordFile) != 0) {
    std::fprintf(stderr, "soak: cannot write %s\n", options->record.c_str());
    return 2;
  }
  std::printf("soak: %s\n", values.Summary(fixed).c_str());
  if (kMemoryJudged && !recorder && failures == 0)
    failures =
        FocusedRepeats(fixed, engine, progress, static_cast<int>(options->repeats), failures);
  if (failures != 0) {
    std::fprintf(stderr, "soak: %s; replay with --seed %" PRIu64 " --calls %" PRIu64 "\n",
                 host::Plural(static_cast<std::size_t>(failures), "failure", "failures").c_str(),
                 progress.seed, randomCalls);
    return 1;
  }
  std::printf("soak: %" PRIu64 " calls in all in %.1f s; nothing found\n", progress.call,
              std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

}  // namespace
}  // namespace soak

int main(int argc, char** argv) { return soak::Run(argc, argv); }
