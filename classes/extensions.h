// Methods added to the host classes folderitem and object. The methods, their contracts and
// their tables are in extensions.cpp; the entry needs only the two records.
#pragma once

#include "core/records.h"

namespace korrin {

// Registered with PluginRegisterClassExtension, folderitem first. Writable, like every class
// record the host is handed.
extern ClassDefinition FolderItemExtension;
extern ClassDefinition ObjectExtension;

}  // namespace korrin
