// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "reference/reference_hex_dump.h"

#include <string>

#include "host/text.h"                    // wrong
#include "methods/hex_dump.h"             // wrong
#include "tests/support/fake_platform.h"  // wrong
