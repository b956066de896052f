// Crash reports: a fault in the plug-in's code is the plug-in's crash (exit 4); a fault in
// korrin-host's own code is the tool's (exit 5), whatever the plug-in was doing, and is never
// reported as the plug-in's. The handlers tell the two apart by the address that faulted.
// A crash of the plug-in's is then said at its cause: the nearest symbol the plug-in carries,
// the host object an access violation touched (past the end of a memory block, into a borrowed
// string's text), or the service a call through null was meant for.
#pragma once

#include <string>

#include "host/loader.h"

namespace tool {

// Where a faulting instruction lay.
enum class CrashSite { Plugin, Tool, Elsewhere };
CrashSite SiteOf(host::Address at, const host::AddressRange& plugin,
                 const host::AddressRange& tool);

// Installs the handlers (none under AddressSanitizer, which reports a crash better).
void SetUpCrashReports();
// The plug-in's image and its file, once it is loaded.
void NotePluginImage(const host::AddressRange& plugin, const std::string& file = "");

// The phase korrin-host is in, for a crash report (Session::Phase sets it): the plug-in's code
// may run while one is set; with none, korrin-host is doing its own work. Kept in a static
// buffer a signal handler may read.
void SetPhase(const char* what);  // "" for korrin-host's own work

}  // namespace tool
