#include "resources/AndroidAssets.h"

#include <filesystem>

#include "engine/core/PackageFiles.h"
#include "engine/util/WholeFile.h"

namespace HostFramework {

namespace fs = std::filesystem;


std::unique_ptr<std::ifstream> AndroidAssets::GetStream(const std::string& path) {
    auto full = Engine::PackageFile(path);
    if (!full) return nullptr;
    auto in = std::make_unique<std::ifstream>(*full, std::ios::binary);
    if (!*in) return nullptr;
    return in;
}

int64_t AndroidAssets::GetFileSize(const std::string& path) {
    auto full = Engine::PackageFile(path);
    if (!full) return 0;
    // With an error code file_size does not throw; a failure gives 0, the same as an empty file.
    std::error_code ec;
    auto n = fs::file_size(*full, ec);
    return ec ? 0 : int64_t(n);
}

namespace {
template <class Buffer>
std::optional<Buffer> ReadAll(const std::string& path) {
    auto full = Engine::PackageFile(path);
    if (!full) return std::nullopt;
    return Engine::ReadWholeFile<Buffer>(*full);
}
}  // namespace

std::optional<std::string> AndroidAssets::ReadAllText(const std::string& path) { return ReadAll<std::string>(path); }

std::optional<Lua::Bytes> AndroidAssets::ReadAllBytes(const std::string& path) { return ReadAll<Lua::Bytes>(path); }

// Tests by opening: a file that cannot be opened counts as absent. The stream closes at once.
bool AndroidAssets::FileExists(const std::string& path) { return GetStream(path) != nullptr; }

}  // namespace HostFramework
