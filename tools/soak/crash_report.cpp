/*
 * Ends the process with a report of its own when a call crashes or never returns. ReportCrashes
 * stores the address of the run's Progress, and both reports read the seed and call number through
 * it, so that object must stay alive as long as the process can fail.
 */
#include "crash_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace soak {
namespace {

// Null until ReportCrashes runs. ReportHang prints zeros in that case; ReportCrash needs no check,
// because its filter is installed after this is set.
const Progress* g_progress = nullptr;

}  // namespace

void ReportHang(const host::CallUnderWay& call, const std::vector<host::LogEntry>& log,
                std::uint64_t timeoutMs) {
  std::string calls;
  // Starting at logStart keeps the service calls of earlier plug-in calls out.
  for (std::size_t i = call.logStart; i < log.size(); ++i)
    if (log[i].kind == host::LogEntry::Call) calls += (calls.empty() ? "" : ", ") + log[i].name;
  std::fprintf(
      stderr,
      "soak: FAILED: call.timeout: %s did not return within %" PRIu64 " ms, in call %" PRIu64
      " (%s), seed %" PRIu64 "\n  arguments: %s\n  service calls so far: %s\n",
      call.entry ? call.entry->display.c_str() : "?", timeoutMs, g_progress ? g_progress->call : 0,
      call.phase.c_str(), g_progress ? g_progress->seed : 0, call.arguments.c_str(),
      calls.empty() ? "none" : calls.c_str());
  // Neither exit below flushes C streams, so the text must go out first.
  std::fflush(stderr);
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 4);
#endif
  _exit(4);
}

#if defined(_WIN32)

namespace {

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
  std::fprintf(
      stderr,
      "soak: FAILED: crash (exception 0x%08lX at %p) in call %" PRIu64 " (%s), seed %" PRIu64 "\n",
      r ? static_cast<unsigned long>(r->ExceptionCode) : 0ul, r ? r->ExceptionAddress : nullptr,
      g_progress->call, g_progress->current, g_progress->seed);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void ReportCrashes(const Progress& progress) {
  g_progress = &progress;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&ReportCrash);
}

#else

void ReportCrashes(const Progress& progress) { g_progress = &progress; }

#endif

}  // namespace soak
