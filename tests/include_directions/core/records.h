// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "core/host_types.h"
#include "platform/platform.h"  // wrong
#include "methods/bits.h"  // wrong
#include "plugin/plugin.h"  // wrong
