// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include <methods/bits.h>  // wrong

#include "core/host_types.h"  // wrong
#include "declaration.h"
#include "host/declaration.h"
#include "tests/support/fake_platform.h"  // wrong
