// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "methods/bits.h"
#include "core/records.h"
#include "platform/platform.h"
#include "methods/strings.h"  // wrong
#include "classes/timezone.h"  // wrong
#include "plugin/plugin.h"  // wrong
#include "host/standin_host.h"  // wrong
