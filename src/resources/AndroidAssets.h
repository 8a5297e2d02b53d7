#pragma once
// Files inside the application package. Here the package is the packaged resources folder, read
// through a reader confined to it: no absolute paths, no "..", no folders; every failure to open
// gives nothing.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "lua/Core.h"

namespace HostFramework {

class AndroidAssets {
public:
    static std::unique_ptr<std::ifstream> GetStream(const std::string& path);
    static int64_t GetFileSize(const std::string& path);
    static std::optional<Lua::Bytes> ReadAllBytes(const std::string& path);
    static std::optional<std::string> ReadAllText(const std::string& path);
    static bool FileExists(const std::string& path);
    static bool ObbExists() { return true; }
    static void InitObb(int /*mainVersion*/, int /*patchVersion*/) {}
};

}  // namespace HostFramework
