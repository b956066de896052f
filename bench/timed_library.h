// The plug-in library the call benchmarks load into the stand-in host, as a host does (on
// Windows the real KorrinPlugin.dll beside the program, natively the module built on the fake
// platform), and the least-work library beside it; a registered global function of the loaded
// plug-in by its name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/shared_host.h"

namespace bench {

#ifdef KORRIN_TIMED_PLUGIN
inline constexpr char kTimedPlugin[] = KORRIN_TIMED_PLUGIN;
inline constexpr char kLeastWorkLibrary[] = KORRIN_LEAST_WORK_LIBRARY;
#else
inline constexpr char kTimedPlugin[] = "KorrinPlugin.dll";
inline constexpr char kLeastWorkLibrary[] = "least_work.dll";
#endif

// The plug-in library timed: kTimedPlugin unless a program names another before the first call.
inline const char* gTimedPlugin = kTimedPlugin;

// The address of the global method `name` in the loaded plug-in's registry, as the host calls
// it; exits when the library can't be loaded or the method is not registered exactly once.
inline host::Address RegisteredAddress(const char* name) {
  try {
    return host::GlobalFunctionAddress(host::SharedHost(gTimedPlugin), name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", gTimedPlugin, e.what());
    std::exit(2);
  }
}

}  // namespace bench
