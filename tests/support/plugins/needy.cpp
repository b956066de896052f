// (Windows) A plug-in that imports from the dependency DLL, which the loader can't find.
#include "plugin_kit.h"

extern "C" __declspec(dllimport) int KorrinDependency();
EXPORT void REALPluginMain(void* (*)(const char*)) { KorrinDependency(); }
