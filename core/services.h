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

namespace services {

void PluginRegisterClass(ClassDefinition* record);
void PluginRegisterClassExtension(ClassDefinition* record);
void PluginRegisterMethod(const MethodDefinition* record);
// NUL-terminated text of the string, valid while the string is held.
const char* StringGetCString(HostString string);
// A new string holding exactly `length` bytes from `bytes`, or nil.
HostString REALBuildString(const char* bytes, int32_t length);
void REALUnlockString(HostString string);
// The item's path as a new string that the caller releases with REALUnlockString, or nil.
HostString REALpathFromFolderItem(HostFolderItem item);
HostMemoryBlock newMemoryBlock(int32_t size);
void* memoryBlockGetPtr(HostMemoryBlock block);
int32_t memoryBlockGetSize(HostMemoryBlock block);
int32_t REALGetStringEncoding(HostString string);
void REALSetStringEncoding(HostString string, int32_t encoding);

}  // namespace services
}  // namespace korrin
