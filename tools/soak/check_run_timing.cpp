// check_run_timing: what the engine's checks cost. Every method of the plug-in (Delay, which
// waits on purpose, left out) is called N times two ways, in one run: through the engine as
// korrin-host check --run calls it (the arguments drawn, the call under the watchdog, the
// host's accounting after every call), and in a plain loop of the same calls with the same
// arguments, through the host's call preparation alone, the accounting run once per method
// outside the clock. Prints calls per second of each and their ratio.
//
//   check_run_timing [--plugin FILE] [--calls N] [--seed S]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "host/engine.h"
#include "host/standin_host.h"
#include "host/watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = soak::kDefaultPlugin;
  std::size_t calls = 100;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--plugin") == 0) plugin = argv[i + 1];
    if (std::strcmp(argv[i], "--calls") == 0)
      calls = static_cast<std::size_t>(std::strtoull(argv[i + 1], nullptr, 10));
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  host::Host h;
  std::string why;
  if (!h.LoadLibraryFile(plugin, &why)) {
    std::fprintf(stderr, "check_run_timing: %s: %s\n", plugin.c_str(), why.c_str());
    return 2;
  }
  h.CheckAccounting();
  h.ClearLog();
  h.SetLargestBlock(64 << 20);  // as check --run does
  std::vector<host::Entry> methods;
  for (host::Entry& e : host::Entries(h))
    if (e.method && e.uncallable.empty() && e.method->name != "Delay") methods.push_back(e);

  host::Engine engine(h, seed);
  host::Watchdog watchdog(std::chrono::milliseconds(5000), [] { std::abort(); });
  engine.SetWatchdog(&watchdog, 5.0);
  double checked = 0, plain = 0;
  std::size_t faults = 0;
  for (const host::Entry& e : methods) {
    const auto start = Clock::now();
    for (std::size_t n = 0; n < calls; ++n) faults += engine.CallNth(e, n).findings.size();
    checked += Since(start);

    host::Value receiver;
    std::vector<host::Value> args;
    double took = 0;
    for (std::size_t n = 0; n < calls; ++n) {
      const auto drawing = Clock::now();
      engine.DrawNth(e, n, receiver, args);
      const auto calling = Clock::now();
      took += std::chrono::duration<double>(calling - drawing).count();
      h.CallDynamic(*e.method, args, receiver);
      took += Since(calling);
    }
    plain += took;
    h.CheckAccounting();
    h.ClearLog();
  }
  const double total = static_cast<double>(calls * methods.size());
  std::printf("check_run_timing: %zu methods x %zu calls, seed %" PRIu64 "\n", methods.size(),
              calls, seed);
  std::printf("  the engine (watchdog, accounting after every call): %.0f calls/s\n",
              total / checked);
  std::printf("  a plain loop of the same calls:                     %.0f calls/s\n",
              total / plain);
  std::printf("  the engine takes %.2f times as long as the plain loop (%zu findings)\n",
              checked / plain, faults);
  return 0;
}
