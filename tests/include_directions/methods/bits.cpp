// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "methods/bits.h"

#include "classes/timezone.h"  // wrong
#include "core/records.h"
#include "host/standin_host.h"  // wrong
#include "methods/strings.h"    // wrong
#include "platform/platform.h"
#include "plugin/plugin.h"  // wrong
