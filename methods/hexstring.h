// Hexstring, for GlobalMethodTable. The function, its contract and its declaration text
// are in hexstring.cpp; the dump itself is hex_dump.h's.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

namespace korrin {

KORRIN_GLOBAL_METHOD(HostString, Hexstring, HostString input, int32_t hexlen, int32_t linelen,
                     HostString linestart, HostString lineend, HostString spacer,
                     HostString filler);

}  // namespace korrin
