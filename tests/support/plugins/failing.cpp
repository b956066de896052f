// (Windows) A DLL whose DllMain refuses to load.
#include <windows.h>

#include "plugin_kit.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
EXPORT void REALPluginMain(void* (*)(const char*)) {}
