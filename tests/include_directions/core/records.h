// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "core/host_types.h"
#include "methods/bits.h"       // wrong
#include "platform/platform.h"  // wrong
#include "plugin/plugin.h"      // wrong
