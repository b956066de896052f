// The lock count of a host object: its reference count less the reference the caller holds.
// One function answers two tables: the rows GetStringLockCount, GetPictureLockCount and
// GetMemoryBlockLockCount of GlobalMethodTable, and the ReferenceCount method of object.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

// 0 for nil; else the reference-count word minus one, wrapping as a 32-bit signed integer.
// The word is only read.
int32_t LockCount(HostObject object);

}  // namespace korrin
