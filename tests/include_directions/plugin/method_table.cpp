// Test data for the include-direction check (never compiled): the includes marked wrong
// break the layering on purpose; expected.txt lists exactly those.
#include "classes/timezone.h"
#include "core/records.h"
#include "host/standin_host.h"  // wrong
#include "methods/bits.h"
#include "platform/platform.h"
#include "plugin/plugin.h"
#include "tests/support/fake_platform.h"  // wrong
