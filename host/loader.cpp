#include "loader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

std::string LoadErrorText(unsigned long code) {
  // The codes LoadLibrary gives for a file that is there but won't load.
  static constexpr struct {
    unsigned long code;
    const char* words;
  } kKnown[] = {
      {1114, "its initialisation failed (DllMain returned false)"},
      {126, "a DLL it needs is missing"},
      {127, "a function it imports is missing from a DLL it needs"},
      {193, "it is not a 32-bit Windows DLL"},
      {216, "it is not a 32-bit Windows DLL"},
  };
  const std::string number = "Windows error " + std::to_string(code);
  for (const auto& k : kKnown)
    if (k.code == code) return std::string(k.words) + " (" + number + ")";
  return "Windows refused to load it (" + number + ")";
}

#ifdef _WIN32

std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) {
    if (why) *why = "cannot load " + path + ": " + LoadErrorText(GetLastError());
    return std::nullopt;
  }
  FARPROC entry = GetProcAddress(library, "REALPluginMain");
  if (!entry) {
    FreeLibrary(library);
    if (why) *why = path + " exports no REALPluginMain: not a plug-in";
    return std::nullopt;
  }
  return LoadedLibrary{library, CodeAddress(entry)};
}

void ClosePlugin(const LoadedLibrary& library) {
  FreeLibrary(static_cast<HMODULE>(library.handle));
}

#else

std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    if (why) *why = "cannot load " + path + (error ? std::string(": ") + error : std::string());
    return std::nullopt;
  }
  void* entry = dlsym(library, "REALPluginMain");
  if (!entry) {
    dlclose(library);
    if (why) *why = path + " exports no REALPluginMain: not a plug-in";
    return std::nullopt;
  }
  return LoadedLibrary{library, AddressOf(entry)};
}

void ClosePlugin(const LoadedLibrary& library) { dlclose(library.handle); }

#endif

}  // namespace host
