// A plug-in whose REALPluginMain does nothing at all.
#include "plugin_kit.h"

EXPORT void REALPluginMain(void* (*)(const char*)) {}
