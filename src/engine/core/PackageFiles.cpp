#include "engine/core/PackageFiles.h"

#include <algorithm>

#include "engine/core/App.h"

namespace Engine {

namespace fs = std::filesystem;

std::optional<fs::path> PackageFile(const std::string& path) {
    const std::string& root = GetApp().packagePath;
    if (root.empty() || path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    const fs::path rel(path);
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path full = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(full, ec)) return std::nullopt;
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) return std::nullopt;
    return full;
}

}  // namespace Engine
