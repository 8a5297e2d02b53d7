#include "engine/assets/BuiltinResources.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/PackageFiles.h"
#include "engine/util/WholeFile.h"

namespace Engine {

namespace fs = std::filesystem;

std::optional<std::string> BuiltinResources::LoadText(const std::string& path) {
    const std::string& package = GetApp().packagePath;
    if (package.empty() || path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    const fs::path rel = fs::path("Resources") / path;
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    const fs::path stem = rel.filename();
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(package) / rel.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().stem() == stem && it->path().has_extension()) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        // The confined check also refuses links that lead out of the package.
        auto file = PackageFile((rel.parent_path() / n).string());
        if (!file) continue;
        if (auto text = ReadWholeFile<std::string>(*file)) return text;
    }
    return std::nullopt;
}

}  // namespace Engine
