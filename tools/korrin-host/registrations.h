// What a plug-in registered, as korrin-host writes it: records, counts, the version line.
#pragma once

#include <string>

#include "host/standin_host.h"

namespace tool {

std::string MethodText(const host::DecodedMethod& m);  // the declaration, marked if broken
std::string PropertyText(const host::DecodedProperty& p);
// "1 class, 2 extensions, 48 global methods"
std::string CountLine(const host::Host& h);
// "interface version 5", "interface version 5 (announced 2 times: 4, then 5)", "no interface
// version announced"
std::string VersionText(const host::Host& h);

}  // namespace tool
