// The DLL's load-time entry: nothing of the plug-in runs before REALPluginMain.
#if defined(_WIN32)
extern "C" int __stdcall DllMain(void*, unsigned long, void*) { return 1; }
#endif
