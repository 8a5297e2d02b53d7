#include "resources/AndroidAssets.h"

#include <filesystem>

#include "engine/App.h"
#include "resources/WholeFile.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {
// The file inside the package folder, or nothing when the path would leave it or names no file.
std::optional<fs::path> Confined(const std::string& path) {
    const std::string& root = Engine::GetApp().packagePath;
    if (root.empty() || path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    const fs::path rel(path);
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path full = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(full, ec)) return std::nullopt;
    // Links inside the package must not point out of it.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) return std::nullopt;
    return full;
}
}  // namespace

std::unique_ptr<std::ifstream> AndroidAssets::GetStream(const std::string& path) {
    auto full = Confined(path);
    if (!full) return nullptr;
    auto in = std::make_unique<std::ifstream>(*full, std::ios::binary);
    if (!*in) return nullptr;
    return in;
}

int64_t AndroidAssets::GetFileSize(const std::string& path) {
    auto full = Confined(path);
    if (!full) return 0;
    std::error_code ec;
    auto n = fs::file_size(*full, ec);
    return ec ? 0 : int64_t(n);
}

namespace {
template <class Buffer>
std::optional<Buffer> ReadAll(const std::string& path) {
    auto full = Confined(path);
    if (!full) return std::nullopt;
    return ReadWholeFile<Buffer>(*full);
}
}  // namespace

std::optional<std::string> AndroidAssets::ReadAllText(const std::string& path) { return ReadAll<std::string>(path); }

std::optional<Lua::Bytes> AndroidAssets::ReadAllBytes(const std::string& path) { return ReadAll<Lua::Bytes>(path); }

bool AndroidAssets::FileExists(const std::string& path) { return GetStream(path) != nullptr; }

}  // namespace HostFramework
