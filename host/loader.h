// Loading a plug-in library: LoadLibraryA + GetProcAddress on Windows, dlopen + dlsym
// elsewhere. Failures are said in words, with the system's own number after them.
#pragma once

#include <optional>
#include <string>

#include "words.h"

namespace host {

struct LoadedLibrary {
  void* handle = nullptr;
  Address entry = 0;  // REALPluginMain
};

// Opens the library and finds REALPluginMain; nullopt (and `why`, when given) on failure.
std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why);
void ClosePlugin(const LoadedLibrary& library);

// The words for a Windows error code of LoadLibrary: "a DLL it needs is missing (Windows error
// 126)" and the like; any other code as "Windows error N".
std::string LoadErrorText(unsigned long code);

}  // namespace host
