// The soak's own part of the engine's calls (host/engine.h): what it doesn't ask for and what
// it checks beyond the host's accounting. Delay only ever gets times that wait at most 1 ms
// and must not take much longer; dumps and blocks of many megabytes are not asked for.
#pragma once

#include <string>

#include "host/engine.h"
#include "values.h"

namespace soak {

// `values` compares every modelled call with its model (not owned; it outlives the hooks).
host::EngineHooks SoakHooks(const host::Host& h, ValueCheck& values);

// What went wrong in the call, one finding a line; empty when nothing did (notes are not
// failures).
std::string FailureText(const host::CallOutcome& outcome);

}  // namespace soak
