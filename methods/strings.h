// Strings and memory blocks, for GlobalMethodTable. Each function, its contract and its
// declaration text are in strings.cpp.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/lock_count.h"
#include "core/records.h"

namespace korrin {

KORRIN_GLOBAL_METHOD(HostMemoryBlock, StringToMemoryBlock, HostString s);
KORRIN_GLOBAL_METHOD(HostString, MemoryBlockToString, HostMemoryBlock s);
KORRIN_GLOBAL_METHOD(HostString, MemoryBlockToStringWithLength, HostMemoryBlock s, int32_t len);
KORRIN_GLOBAL_METHOD(HostString, CloneString, HostString s);
KORRIN_GLOBAL_METHOD(HostMemoryBlock, CloneMemoryBlock, HostMemoryBlock s);
KORRIN_GLOBAL_METHOD(HostMemoryBlock, CloneMemoryBlockWithLength, HostMemoryBlock s, int32_t len);
KORRIN_GLOBAL_METHOD(int32_t, GetStringEncoding, HostString s);
KORRIN_GLOBAL_METHOD(void, SetStringEncoding, HostString s, int32_t encoding);

// The three lock-count rows: one function, LockCount (core/lock_count.h), three declarations.
extern const char kGetStringLockCountDeclaration[];
extern const char kGetPictureLockCountDeclaration[];
extern const char kGetMemoryBlockLockCountDeclaration[];

}  // namespace korrin
