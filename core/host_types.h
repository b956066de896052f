// Handles and scalar types that cross between the host and the plug-in.
#pragma once

#include <cstdint>

namespace korrin {

// Every host record starts with its reference count; the rest is the host's.
struct HostRecord;

// Handles are addresses of host records; nil is the null handle.
using HostObject = HostRecord*;
using HostString = HostObject;  // nil stands for the empty string
using HostMemoryBlock = HostObject;
using HostFolderItem = HostObject;
using HostPicture = HostObject;

// The host's function from a service name to its entry point (null when unknown).
using HostResolver = void* (*)(const char* serviceName);

// A machine word of a host record: 4 bytes on the product, 8 on 64-bit test builds.
constexpr unsigned kWordSize = sizeof(void*);

// The reference count: the low 32 bits of word 0 of every host object.
int32_t HostReferenceCount(HostObject object);

}  // namespace korrin
