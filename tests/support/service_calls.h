// What the tests read from the host's log of service calls.
#pragma once

#include <string>
#include <vector>

#include "host/standin_host.h"

namespace host {

// Names of the service calls logged since the last ClearLog, in order; resolver requests are
// left out.
std::vector<std::string> ServiceCallNames(const Host& h);

}  // namespace host
