// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "methods/system.h"

#include "methods/numeric.h"  // wrong
#include "methods/truncate.h"
