// The top of the plug-in: its entry, registration in the fixed order and GlobalMethodTable.
// Nothing below the top includes it; tests and fuzz targets that link the plug-in include it
// to call the entry.
#pragma once

#include <cstddef>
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
constexpr int32_t kPluginInterfaceVersion = 5;

// The global methods, registered in row order (method_table.cpp). The table is the list: its
// length is the count, written nowhere.
extern const MethodDefinition GlobalMethodTable[];

// The number of rows of GlobalMethodTable, taken from the table itself.
extern const std::size_t kGlobalMethodCount;

// Registers the class, the two class extensions and the global methods, in that order.
void RegisterPluginItems();

}  // namespace korrin
