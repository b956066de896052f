// Methods added to the host classes folderitem and object. The host passes the receiver
// first, then the declared parameters.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

namespace korrin {

// ---- folderitem ---------------------------------------------------------------------------

// Total size and free space of the volume that holds the item, from the platform's byte
// counts. A receiver without a path, a path without text or a failed query gives -1 / -1.0.
// KB counts whole units of 1024 bytes; counts of 2^31 KB or more give 2147483647.
int32_t VolumeSizeKB(HostFolderItem item);
double VolumeSize(HostFolderItem item);
int32_t VolumeFreeSizeKB(HostFolderItem item);
double VolumeFreeSize(HostFolderItem item);

// 1 when both items have paths whose texts are equal byte for byte (letter case counts);
// 0 when they differ or either item, path or text is missing. 1 or 0 in the whole word.
int32_t FolderItemEqual(HostFolderItem item, HostFolderItem other);

// Nil on this platform.
HostMemoryBlock FolderItemFSSpec(HostFolderItem item);
HostMemoryBlock FolderItemFSRef(HostFolderItem item);
HostFolderItem FolderItemRoot(HostFolderItem item);

extern const char VolumeSizeKBDeclaration[];
extern const char VolumeSizeDeclaration[];
extern const char VolumeFreeSizeKBDeclaration[];
extern const char VolumeFreeSizeDeclaration[];
extern const char FolderItemEqualDeclaration[];
extern const char FolderItemFSSpecDeclaration[];
extern const char FolderItemFSRefDeclaration[];
extern const char FolderItemRootDeclaration[];

// ---- object -------------------------------------------------------------------------------

// ReferenceCount is LockCount (methods/lock_count.h).
extern const char ReferenceCountDeclaration[];

// ---- Records ------------------------------------------------------------------------------

inline constexpr int kFolderItemMethodCount = 8;
inline constexpr int kObjectMethodCount = 1;

extern const MethodDefinition FolderItemMethods[kFolderItemMethodCount];
extern const MethodDefinition ObjectMethods[kObjectMethodCount];

// Registered with PluginRegisterClassExtension, folderitem first. Writable, like every class
// record the host is handed.
extern ClassDefinition FolderItemExtension;
extern ClassDefinition ObjectExtension;

}  // namespace korrin
