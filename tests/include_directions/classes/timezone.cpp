// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "classes/timezone.h"

#include "classes/extensions.h"  // wrong
#include "core/lock_count.h"
#include "methods/strings.h"  // wrong
