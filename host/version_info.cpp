#include "version_info.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "loader.h"
#endif

namespace host {

#if defined(_WIN32)

std::optional<VersionResource> ReadVersionResource(const std::string& path) {
  // Through the wide API: the path is UTF-8, whatever the ANSI code page.
  const std::wstring file = WideFromUtf8(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return std::nullopt;

  // The strings sit in a block named after the first language and code page the resource lists
  // (040904B0, U.S. English in UTF-16, when it lists none).
  wchar_t block[9] = L"040904B0";
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* found = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &found, &length) &&
      length >= sizeof(Translation)) {
    Translation t;
    std::memcpy(&t, found, sizeof t);
    std::swprintf(block, sizeof block / sizeof block[0], L"%04X%04X", t.language, t.codePage);
  }
  auto text = [&](const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
    void* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &chars) || !value) return std::string();
    const wchar_t* w = static_cast<const wchar_t*>(value);
    return Utf8FromWide(std::wstring_view(w, wcsnlen(w, chars)));
  };
  return VersionResource{text(L"FileVersion"), text(L"ProductName")};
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
