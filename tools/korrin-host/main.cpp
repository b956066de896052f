// korrin-host: a stand-in REALbasic host on the command line. The commands live in cli.cpp and
// the files it names; this file sets up the process: byte-exact output, no dialogs, and a crash
// report instead of a bare crash when the plug-in faults.
#include <cstdio>
#include <cstring>

#include "cli.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// Arguments reach main exactly as the command line gives them: no wildcard expansion.
int _dowildcard = 0;

namespace {

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
  std::fprintf(stderr, "korrin-host: the plug-in crashed during %s (exception 0x%08lX at %p)\n",
               tool::CurrentActivity(), r ? static_cast<unsigned long>(r->ExceptionCode) : 0ul,
               r ? r->ExceptionAddress : nullptr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), tool::kExitCrashed);
  return EXCEPTION_EXECUTE_HANDLER;
}

void SetUpProcess() {
  // "\n" stays "\n": the output is the same bytes on every platform.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&ReportCrash);
}

}  // namespace

#else
#include <unistd.h>

#include <csignal>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers report a crash better than we could.
void SetUpProcess() {}
#else
void ReportCrash(int signal) {
  // Only async-signal-safe calls from here on.
  const char* parts[] = {"korrin-host: the plug-in crashed during ", tool::CurrentActivity(),
                         " (signal ",
                         signal == SIGSEGV  ? "SIGSEGV"
                         : signal == SIGBUS ? "SIGBUS"
                         : signal == SIGILL ? "SIGILL"
                                            : "SIGFPE",
                         ")\n"};
  for (const char* part : parts) {
    if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
  }
  _exit(tool::kExitCrashed);
}

void SetUpProcess() {
  struct sigaction action = {};
  action.sa_handler = &ReportCrash;
  const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
  for (int signal : signals) sigaction(signal, &action, nullptr);
}
#endif

}  // namespace
#endif

int main(int argc, char** argv) {
  SetUpProcess();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("korrin-host %s\n", KORRIN_VERSION);
    return tool::kExitOk;
  }
  const int code = tool::Run(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
