#include "crash.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/fault_sites.h"
#include "host/text.h"
#include "output.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace tool {
namespace {

char phase[256] = "";
host::AddressRange pluginImage, toolImage;
std::string pluginFile;

// What faulted, beyond the instruction: the address an access violation touched, and how.
struct Touch {
  bool known = false;
  host::Address address = 0;
  host::Access access = host::Access::Unknown;
};

// A call through null lands at the lowest page: the instruction's address is about 0.
constexpr host::Address kNullPage = 0x10000;

// A message built without the heap, as a signal handler must.
struct Message {
  char text[512] = "";
  std::size_t size = 0;

  Message& operator<<(const char* part) {
    for (; *part && size + 1 < sizeof text; ++part) text[size++] = *part;
    text[size] = '\0';
    return *this;
  }
  Message& Hex(unsigned long long value, int digits) {
    char buffer[24];
    int n = 0;
    do {
      buffer[n++] = host::kHexDigits[value & 15];
      value >>= 4;
    } while ((value != 0 || n < digits) && n < 16);
    char out[24] = "0x";
    for (int i = 0; i < n; ++i) out[2 + i] = buffer[n - 1 - i];
    out[2 + n] = '\0';
    return *this << out;
  }
};

// The report and the exit code for a fault at `at`; `cause` says what faulted ("exception
// 0xC0000005", "signal SIGSEGV").
[[maybe_unused]] int Report(host::Address at, const char* cause, const Touch& touch) {
  const CrashSite site = SiteOf(at, pluginImage, toolImage);
  const bool pluginRuns = phase[0] != '\0';
  const bool pluginsFault =
      site == CrashSite::Plugin || (site == CrashSite::Elsewhere && pluginRuns);
  Message m;
  m << (pluginsFault ? "korrin-host: the plug-in crashed during "
                     : "korrin-host: korrin-host itself crashed during ")
    << (pluginRuns ? phase : "its own work") << " (" << cause << " at ";
  m.Hex(at, 8);
  if (site == CrashSite::Plugin) {
    m << ", offset ";
    m.Hex(at - pluginImage.begin, 1) << " in the plug-in)\n";
  } else if (site == CrashSite::Tool) {
    m << ", offset ";
    m.Hex(at - toolImage.begin, 1) << " in korrin-host): a fault of the tool, not of the plug-in\n";
  } else {
    m << ", outside the plug-in and korrin-host)\n";
  }
#if defined(_WIN32)
  Flush();
  WriteBytes(stderr, std::string_view(m.text, m.size));
  std::fflush(stderr);
#else
  // Async-signal-safe calls first (Session::Phase flushed the streams before the plug-in ran).
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, m.text, m.size);
#endif
  // Then what the crash hit, in the host's words. This reads the host's tables and builds
  // strings, which a handler may do only when the plug-in's own code faulted (or called
  // through null): korrin-host was not amid its own work then.
  if (pluginsFault && (site == CrashSite::Plugin || at < kNullPage)) {
    std::string more;
    if (const std::string symbol = host::NearestSymbol(pluginFile, pluginImage, at);
        !symbol.empty())
      more += "korrin-host: at " + symbol + "\n";
    if (at < kNullPage) {
      if (const std::string service = host::DescribeNullCall(); !service.empty())
        more += "korrin-host: " + service + "\n";
    } else if (touch.known) {
      if (const std::string object = host::DescribeAccess(touch.address, touch.access);
          !object.empty())
        more += "korrin-host: the plug-in " + object + "\n";
    }
#if defined(_WIN32)
    WriteBytes(stderr, more);
    std::fflush(stderr);
#else
    [[maybe_unused]] const ssize_t more_written = write(STDERR_FILENO, more.data(), more.size());
#endif
  }
  return pluginsFault ? kExitCrashed : kExitToolCrashed;
}

#if defined(_WIN32)

LONG WINAPI ReportException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
  Message cause;
  cause << "exception ";
  cause.Hex(r ? r->ExceptionCode : 0, 8);
  Touch touch;
  if (r && r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
    touch.known = true;
    touch.access = r->ExceptionInformation[0] == 0   ? host::Access::Read
                   : r->ExceptionInformation[0] == 1 ? host::Access::Write
                   : r->ExceptionInformation[0] == 8 ? host::Access::Execute
                                                     : host::Access::Unknown;
    touch.address = static_cast<host::Address>(r->ExceptionInformation[1]);
  }
  const int code = Report(r ? host::AddressOf(r->ExceptionAddress) : 0, cause.text, touch);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  return EXCEPTION_EXECUTE_HANDLER;
}

#elif !defined(__SANITIZE_ADDRESS__)

host::Address InstructionAt(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<host::Address>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<host::Address>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  (void)uc;
  return 0;
#endif
}

// The address a SIGSEGV or SIGBUS touched, and (x86: the page fault's error code) how.
Touch TouchOf(int signal, const siginfo_t* info, const void* context) {
  Touch touch;
  if (!info || (signal != SIGSEGV && signal != SIGBUS)) return touch;
  touch.known = true;
  touch.address = host::AddressOf(info->si_addr);
#if defined(__x86_64__) || defined(__i386__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  touch.access = (uc->uc_mcontext.gregs[REG_ERR] & 16) ? host::Access::Execute
                 : (uc->uc_mcontext.gregs[REG_ERR] & 2) ? host::Access::Write
                                                        : host::Access::Read;
#else
  (void)context;
#endif
  return touch;
}

void ReportSignal(int signal, siginfo_t* info, void* context) {
  const char* cause = signal == SIGSEGV ? "signal SIGSEGV"
                      : signal == SIGBUS ? "signal SIGBUS"
                      : signal == SIGILL ? "signal SIGILL"
                                         : "signal SIGFPE";
  _exit(Report(InstructionAt(context), cause, TouchOf(signal, info, context)));
}

#endif

}  // namespace

CrashSite SiteOf(host::Address at, const host::AddressRange& plugin,
                 const host::AddressRange& tool) {
  if (plugin.Contains(at)) return CrashSite::Plugin;
  if (tool.Contains(at)) return CrashSite::Tool;
  return CrashSite::Elsewhere;
}

void SetUpCrashReports() {
  toolImage = host::ProgramImageRange();
#if defined(_WIN32)
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&ReportException);
#elif !defined(__SANITIZE_ADDRESS__)
  struct sigaction action = {};
  action.sa_sigaction = &ReportSignal;
  action.sa_flags = SA_SIGINFO;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
#endif
}

void NotePluginImage(const host::AddressRange& plugin, const std::string& file) {
  pluginImage = plugin;
  pluginFile = file;
}

void SetPhase(const char* what) { std::snprintf(phase, sizeof phase, "%s", what); }

}  // namespace tool
