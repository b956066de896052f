/*
 * Limits how long a call into the plug-in may run, and reports the one that overruns. The caller
 * brackets each call with Begin and End: Begin records what is called and where the host's log
 * stands, then arms the watchdog; End disarms it and notes a slow call. When the watchdog fires
 * instead, its callback builds a message from those same fields, writes it past stdio and ends the
 * process, so End is not reached.
 */
#include "time_limit.h"

#include <chrono>

#include "host/checks.h"
#include "host/text.h"
#include "output.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tool {
namespace {

// Service calls a hang report lists (the last ones).
constexpr std::size_t kShownServiceCalls = 16;

}  // namespace

// The callback reads the other members through `this`. The watchdog is declared last in the class,
// so it is built after them and destroyed before them; keep that order.
CallTimeLimit::CallTimeLimit(Session& s)
    : s_(s), watchdog_(std::chrono::milliseconds(TimeoutMs(s.commandLine)), [this] {
        std::string message = "korrin-host: fault: [" + std::string(host::kCallTimeout) + "] " +
                              what_ + " did not return within " +
                              LimitAndStop(TimeoutMs(s_.commandLine), start_);
        if (!arguments_.empty()) message += "; arguments: " + arguments_;
        message += "; " + ServiceCallsSoFar(s_.host, logStart_) + "\n";
        // The message must be out before EndProcess, which flushes no stdio buffers.
        WriteUnbuffered(true, message);
        EndProcess(kExitHang);
      }) {}

void CallTimeLimit::Begin(const std::string& what, const std::string& arguments) {
  what_ = what;
  arguments_ = arguments;
  logStart_ = s_.host.Log().size();
  start_ = std::chrono::steady_clock::now();
  // Armed last: once the watchdog runs, its thread may read the fields set above.
  watchdog_.Arm();
}

void CallTimeLimit::End() {
  // Disarmed before anything else, so that the work of the note below doesn't count against the
  // call.
  watchdog_.Disarm();
  // A call that returned but took more than half of its limit is noted: a plug-in that is slow
  // here may run out of time on a slower machine.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  const std::uint32_t limit = TimeoutMs(s_.commandLine);
  // With a limit of 1000 ms, 500 ms passes silently and 501 ms is noted.
  if (took.count() * 2 > static_cast<long long>(limit))
    Err(host::Concat({"note: [", host::kCallSlow, "] ", what_, " took ",
                      std::to_string(took.count()), " ms of the limit of ", std::to_string(limit),
                      " ms"}));
}

void ArmFailures(Session& s) {
  for (const auto& [service, nth] : s.commandLine.run.fail) s.host.FailNth(service, nth);
}

std::string LimitAndStop(std::uint32_t limitMs, std::chrono::steady_clock::time_point start) {
  const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return host::Concat(
      {std::to_string(limitMs), " ms (stopped after ", std::to_string(ran.count()), " ms)"});
}

void WriteUnbuffered(bool toStderr, const std::string& text) {
#if defined(_WIN32)
  DWORD written = 0;
  WriteFile(GetStdHandle(toStderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
#else
  // write may take only part of the text: if 60 of 100 bytes go out, the next round offers the
  // other 40. An error ends the loop, as there is nowhere left to report it.
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n =
        write(toStderr ? STDERR_FILENO : STDOUT_FILENO, text.data() + at, text.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
#endif
}

void EndProcess(int code) {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
  // Unlike exit, this runs no atexit handlers or static destructors, which could wait for
  // something the stopped thread holds.
  _exit(code);
}

std::string ServiceCallsSoFar(const host::Host& h, std::size_t from) {
  const std::vector<host::LogEntry>& log = h.Log();
  std::size_t calls = 0;
  for (std::size_t i = from; i < log.size(); ++i) calls += log[i].kind == host::LogEntry::Call;
  if (calls == 0) return "no service calls so far";
  std::string text = host::Plural(calls, "service call", "service calls") + " so far";
  // With 20 calls, 4 are skipped and the last 16 listed. Resolve entries count neither here nor in
  // the loop below, so the two agree.
  std::size_t skip = calls > kShownServiceCalls ? calls - kShownServiceCalls : 0;
  if (skip) text += host::Concat({", the last ", std::to_string(kShownServiceCalls)});
  text += ":";
  for (std::size_t i = from; i < log.size(); ++i) {
    if (log[i].kind != host::LogEntry::Call) continue;
    if (skip) {
      --skip;
      continue;
    }
    const std::string line = TraceLine(log[i]);  // "host: " in front
    text.append(" ").append(line, line.rfind("host: ", 0) == 0 ? 6 : 0).append(";");
  }
  // Drops the final semicolon; at least one call was listed, since zero calls returned early.
  text.pop_back();
  return text;
}

}  // namespace tool
