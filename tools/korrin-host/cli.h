// korrin-host's commands: list, call, new and check, over the stand-in host.
#pragma once

namespace tool {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFaults = 1;    // the plug-in broke a rule of the interface
inline constexpr int kExitUsage = 2;     // the command line is wrong
inline constexpr int kExitNoPlugin = 3;  // the file can't be loaded as a plug-in
inline constexpr int kExitCrashed = 4;   // the plug-in crashed (set by the crash handlers)

// Runs the command line and returns the exit code. Writes results to stdout and diagnostics
// to stderr.
int Run(int argc, char** argv);

// What korrin-host is doing right now ("the call of BitVal", ...), for a crash report; a
// static buffer, so a signal handler may read it.
const char* CurrentActivity();

}  // namespace tool
