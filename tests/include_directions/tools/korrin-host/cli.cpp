// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "host/standin_host.h"
#include "plugin/plugin.h"  // wrong
#include "reference/hex_dump.h"
#include "tests/support/fake_platform.h"  // wrong
#include "values.h"
