// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "classes/timezone.h"  // wrong
#include "core/services.h"     // wrong
#include "host/standin_host.h"
#include "methods/hex_dump.h"
#include "plugin/plugin.h"
#include "tests/support/fake_platform.h"
