// The only ways the plug-in reads and makes host strings.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

// Length in bytes of a host string; 0 for nil. Reads the record, no host call.
int32_t HostStringLength(HostString string);

// Address of the string's first text byte; for nil a static empty text, never null.
// The text is HostStringLength bytes long: nothing guarantees a NUL after it.
const char* HostStringText(HostString string);

// A new host string of the NUL-terminated `text`, stamped with `encoding`; nil for null
// or empty text, or when the host can't build it.
HostString MakeHostString(const char* text, int32_t encoding);

// A new host string of exactly `length` bytes (NULs included), stamped with `encoding`;
// nil for a null address, a length of 0 or less, or when the host can't build it.
HostString MakeHostStringFromBytes(const void* bytes, int32_t length, int32_t encoding);

}  // namespace korrin
