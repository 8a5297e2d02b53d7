#pragma once
// Files inside the packaged resources folder: the one check that a relative path stays inside it.
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The regular file inside the package folder, or nothing when the path would leave it (absolute,
// "..", a link pointing out) or names no file.
std::optional<std::filesystem::path> PackageFile(const std::string& path);

}  // namespace Engine
