// Hexstring: the hexadecimal dump of a host string, laid out in lines.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

// Nil for a nil `input`, a `hexlen` or `linelen` of 0 or less, an empty dump, a dump longer
// than a host string can be, or when storage or the host string can't be had. Nil texts read
// as empty ones; the result ends at the dump's first NUL byte.
HostString Hexstring(HostString input, int32_t hexlen, int32_t linelen, HostString linestart,
                     HostString lineend, HostString spacer, HostString filler);

extern const char HexstringDeclaration[];

}  // namespace korrin
