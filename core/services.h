// Host services, bound by name on first use.
//
// Each service has one slot, empty at load. A call asks the stored resolver for the
// service's name while the slot is empty and keeps the answer; a filled slot is never asked
// again. While a name can't be resolved the call is skipped and gives 0 or nil.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

namespace korrin {

// The resolver handed to REALPluginMain; never cleared.
extern constinit HostResolver StoredResolver;

// The services, each once: X(result, name, (parameters), (arguments)). The name is the one the
// resolver is asked for, and the wrapper's in korrin::services. What some of them give:
// - StringGetCString: NUL-terminated text of the string, valid while the string is held;
// - REALBuildString: a new string holding exactly `length` bytes from `bytes`, or nil;
// - REALpathFromFolderItem: the item's path as a new string that the caller releases with
//   REALUnlockString, or nil.
#define KORRIN_HOST_SERVICES(X)                                                        \
  X(void, PluginRegisterClass, (ClassDefinition * record), (record))                   \
  X(void, PluginRegisterClassExtension, (ClassDefinition * record), (record))          \
  X(void, PluginRegisterMethod, (const MethodDefinition* record), (record))            \
  X(const char*, StringGetCString, (HostString string), (string))                      \
  X(HostString, REALBuildString, (const char* bytes, int32_t length), (bytes, length)) \
  X(void, REALUnlockString, (HostString string), (string))                             \
  X(HostString, REALpathFromFolderItem, (HostFolderItem item), (item))                 \
  X(HostMemoryBlock, newMemoryBlock, (int32_t size), (size))                           \
  X(void*, memoryBlockGetPtr, (HostMemoryBlock block), (block))                        \
  X(int32_t, memoryBlockGetSize, (HostMemoryBlock block), (block))                     \
  X(int32_t, REALGetStringEncoding, (HostString string), (string))                     \
  X(void, REALSetStringEncoding, (HostString string, int32_t encoding), (string, encoding))

namespace services {

#define KORRIN_DECLARE_SERVICE(result, name, parameters, arguments) result name parameters;
KORRIN_HOST_SERVICES(KORRIN_DECLARE_SERVICE)
#undef KORRIN_DECLARE_SERVICE

}  // namespace services
}  // namespace korrin
