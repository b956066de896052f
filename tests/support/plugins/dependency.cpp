// (Windows) The DLL the needy plug-in imports from, which the build puts where the loader
// doesn't look.
#include "plugin_kit.h"

EXPORT int KorrinDependency() { return 1; }
