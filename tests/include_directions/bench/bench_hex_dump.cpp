// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include <benchmark/benchmark.h>

#include "bench/workloads.h"
#include "host/standin_host.h"
#include "methods/hex_dump.h"
#include "methods/hexstring.h"  // wrong
#include "plugin/plugin.h"
#include "reference/reference_hex_dump.h"
#include "tests/support/plugin_under_test.h"  // wrong
