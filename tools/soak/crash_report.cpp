#include "crash_report.h"

#if defined(_WIN32)
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#endif

namespace soak {

#if defined(_WIN32)

namespace {

const Progress* g_progress = nullptr;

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

void ReportCrashes(const Progress&) {}

#endif

}  // namespace soak
