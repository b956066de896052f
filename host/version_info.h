// The version resource of a plug-in file: what Explorer shows under Properties > Details.
// Windows files carry one in their resources; Linux modules have no such thing.
#pragma once

#include <optional>
#include <string>

namespace host {

// Whether files of this platform can carry a version resource at all.
#if defined(_WIN32)
inline constexpr bool kFilesCarryVersionResources = true;
#else
inline constexpr bool kFilesCarryVersionResources = false;
#endif

struct VersionResource {
  std::string fileVersion;  // the FileVersion text, "" when the resource has none
  std::string productName;  // the ProductName text, "" when the resource has none
};

// The version resource of the file at `path`, or nothing when it has none (always nothing
// where files carry none). Reads the file as data: no code of it runs.
std::optional<VersionResource> ReadVersionResource(const std::string& path);

// One line saying what ReadVersionResource found:
//   "version resource: FileVersion 1.0.0, ProductName KorrinPlugin"
//   "no version resource"
//   "no version resource (Linux modules carry none)"
std::string VersionResourceText(const std::string& path);

}  // namespace host
