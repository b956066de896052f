// The top of the plug-in: its entry, registration in the fixed order and GlobalMethodTable.
// Nothing below the top includes it; tests and fuzz targets that link the plug-in include it
// to call the entry.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

#if defined(_WIN32)
#define KORRIN_EXPORT __declspec(dllexport)
#else
#define KORRIN_EXPORT __attribute__((visibility("default")))
#endif

// The library's only export: stores the resolver, announces the interface version and
// registers everything the plug-in offers.
extern "C" KORRIN_EXPORT void REALPluginMain(korrin::HostResolver resolver);

namespace korrin {

// The plug-in interface version that REALPluginMain announces.
inline constexpr int32_t kPluginInterfaceVersion = 5;

inline constexpr int kGlobalMethodCount = 48;

// The global methods, registered in index order.
extern const MethodDefinition GlobalMethodTable[kGlobalMethodCount];

// Registers the class, the two class extensions and the global methods, in that order.
void RegisterPluginItems();

}  // namespace korrin
