// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include <windows.h>

#include "core/host_types.h"  // wrong
#include "platform/platform.h"
