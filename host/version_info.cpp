#include "version_info.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>
#endif

namespace host {

#if defined(_WIN32)

std::optional<VersionResource> ReadVersionResource(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::nullopt;

  // The strings sit in a block named after the first language and code page the resource lists
  // (040904B0, U.S. English in UTF-16, when it lists none).
  char block[9] = "040904B0";
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* found = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &found, &length) &&
      length >= sizeof(Translation)) {
    Translation t;
    std::memcpy(&t, found, sizeof t);
    std::snprintf(block, sizeof block, "%04X%04X", t.language, t.codePage);
  }
  auto text = [&](const char* name) {
    const std::string key = std::string("\\StringFileInfo\\") + block + "\\" + name;
    void* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueA(data.data(), key.c_str(), &value, &chars) || !value) return std::string();
    const char* s = static_cast<const char*>(value);
    return std::string(s, strnlen(s, chars));
  };
  return VersionResource{text("FileVersion"), text("ProductName")};
}

#else

std::optional<VersionResource> ReadVersionResource(const std::string&) { return std::nullopt; }

#endif

std::string VersionResourceText(const std::string& path) {
  if (!kFilesCarryVersionResources) return "no version resource (Linux modules carry none)";
  const std::optional<VersionResource> r = ReadVersionResource(path);
  if (!r) return "no version resource";
  auto shown = [](const std::string& s) { return s.empty() ? std::string("(none)") : s; };
  return "version resource: FileVersion " + shown(r->fileVersion) + ", ProductName " +
         shown(r->productName);
}

}  // namespace host
