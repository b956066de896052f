// Paths as UTF-8, the form the build writes its folder names in (every KORRIN_* path macro) and
// korrin-host reads and prints. On Windows the narrow std::filesystem::path constructor and
// string() use the ANSI code page instead, so a folder with non-ASCII letters is lost there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

std::filesystem::path Utf8Path(std::string_view utf8);
std::string Utf8(const std::filesystem::path& path);

}  // namespace host
