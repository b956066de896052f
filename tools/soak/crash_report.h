// What the soak reports when the plug-in crashes it or a call never returns: the exception or
// the time limit, the call it happened in and the seed to replay it with.
#pragma once

#include <cstdint>
#include <vector>

#include "host/engine.h"

namespace soak {

// Where the run is; the run keeps it up to date, the crash report reads it.
struct Progress {
  const char* current = "loading the plug-in";  // the target being called, or the step
  std::uint64_t seed = 0;
  std::uint64_t call = 0;  // calls made so far, the one running included
};

// From now on a crash prints what `progress` then says to stderr and ends the process with exit
// code 3, without Windows's error boxes. On Windows only; natively the sanitizers report it.
void ReportCrashes(const Progress& progress);

// The report of a call that did not return within `timeoutMs` (the engine's watchdog calls it):
// the entry, its arguments, the phase and the service calls it made so far; then the process
// ends with exit code 4.
[[noreturn]] void ReportHang(const host::CallUnderWay& call, const std::vector<host::LogEntry>& log,
                             std::uint64_t timeoutMs);

}  // namespace soak
