// check --run: after the registration checks, every entry the plug-in registered is called
// through the engine (host/engine.h), each call under a time limit.
//
// The plug-in runs in a child process of korrin-host (the hidden command kRunnerCommand), never
// in the process that reports: when an entry crashes or hangs the child ends, the entry's verdict
// says so, and a new child goes on with the next entry. The report is written whatever happens.
#pragma once

#include <string_view>

#include "options.h"
#include "session.h"

namespace tool {

// korrin-host __run PLUGIN FIRST BUDGET_MS [options]: the child's command, entries FIRST on,
// with BUDGET_MS milliseconds for all of them (0: no limit). Not in the usage.
inline constexpr std::string_view kRunnerCommand = "__run";

int RunCheck(const CommandLine& cl, const std::string& version);  // the reporting process
int RunEntries(Session& s);                                       // the child

}  // namespace tool
