// A library without REALPluginMain.
#include "plugin_kit.h"

EXPORT int NotAPlugin() { return 0; }
