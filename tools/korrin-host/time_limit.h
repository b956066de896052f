// The time limit of call and new: each call of the plug-in runs under a watchdog
// (host/watchdog.h), and one that doesn't return within --timeout-ms is a fault, reported with
// what it was called with and the service calls it made so far (exit code 6); one that takes
// more than half of it is noted as slow.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/watchdog.h"
#include "session.h"

namespace tool {

class CallTimeLimit {
 public:
  explicit CallTimeLimit(Session& s);
  // The plug-in is called now, for `what` ("the call of Fac"), with these arguments.
  void Begin(const std::string& what, const std::string& arguments);
  void End();

 private:
  Session& s_;
  std::string what_, arguments_;
  std::size_t logStart_ = 0;
  std::chrono::steady_clock::time_point start_;
  host::Watchdog watchdog_;
};

// Arms --fail: the Nth call of each service named, counted from now, answers nil.
void ArmFailures(Session& s);

// "1000 ms (stopped after 1012 ms)": the limit and how long the call had run when stopped.
std::string LimitAndStop(std::uint32_t limitMs, std::chrono::steady_clock::time_point start);

// For a watchdog's thread while the calling thread is stopped: written past stdio, whose lock
// the stopped thread may hold; then the process ends.
void WriteUnbuffered(bool toStderr, const std::string& text);
[[noreturn]] void EndProcess(int code);

// "3 service calls so far: REALBuildString(0x..., 3) -> 0x...; ..." (the last few), from the
// host's log entries from `from` on.
std::string ServiceCallsSoFar(const host::Host& h, std::size_t from);

}  // namespace tool
