// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "declaration.h"
#include "host/declaration.h"
#include "core/host_types.h"  // wrong
#include <methods/bits.h>  // wrong
#include "tests/support/fake_platform.h"  // wrong
