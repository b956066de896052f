// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "core/host_strings.h"
#include "methods/hex_dump.h"
#include "methods/hex_dump_kernel.h"
