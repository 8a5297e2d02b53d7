#pragma once
// The file resolver: relative paths under the hot-update folder, the second download folder or the
// application package, each operation with its own order under LoadSource::Auto. Scripts, bundles
// and texts are all read through it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua/Core.h"
#include "lua/HostClass.h"
#include "lua/ScriptFiles.h"
#include "resources/LoadSource.h"

namespace Engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace Engine

namespace HostFramework {

class LoadManager {
public:
    static std::string StandardizePath(std::string path);
    // Case-insensitive, a backslash counting as a slash; two missing paths are equal.
    static bool PathEquals(std::optional<std::string_view> path1, std::optional<std::string_view> path2);
    static bool PathCharEquals(char c1, char c2);
    // The form of a path character that equal path characters share (for keys of path maps).
    static char PathKeyChar(char c);
    static std::string GetFullPath(const std::string& path, LoadSource source);
    static bool FileExists(const std::string& path, LoadSource source = LoadSource::Auto);
    static int64_t GetFileSize(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::optional<Lua::Bytes> LoadData(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::string LoadText(const std::string& path);
    // `encoding` names the text's character set; nothing means UTF-8, which is taken as it is.
    // Engine::ArgumentError for a character set that is not known.
    static std::string LoadText(const std::string& path, LoadSource source, const std::string* encoding = nullptr);
    static Lua::Bytes RemoveBOM(Lua::Bytes data);
    static int64_t GetFileSizeImpl(const std::string& fullPath);
    static std::optional<Lua::Bytes> ReadAllBytesImpl(const std::string& fullPath);
    static std::string GetAndroidAssetsPath(const std::string& path) { return path; }

    // Opens the bundle file "data/" + path at once. Under Auto from the second download folder, the
    // hot-update folder or the package, whichever has it first; a file that is nowhere logs
    // "file {0} not exist!", lists the packaged resources folder and gives nothing. An explicit
    // source opens its path without testing it first.
    static std::shared_ptr<Engine::AssetBundle> LoadAssetBundle(const std::string& path, LoadSource source = LoadSource::Auto);
    // The same across frames; a file that is nowhere only logs and gives nothing.
    static std::shared_ptr<Engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path,
                                                                                 LoadSource source = LoadSource::Auto);

    static inline bool loadFromEditor = false;
    static inline bool useDownloadData = false;

    // Same bytes as LoadData, as a string (the script loader's read and the scripts' byte buffers).
    static std::optional<std::string> LoadBytesAsString(const std::string& path, LoadSource source);
};

// The script file lookup over the file sources: each candidate is tried in the hot-update folder,
// the second download folder and then the package before the next pattern.
class ScriptFileLookup : public Lua::ScriptFiles {
public:
    static ScriptFileLookup& Instance();

protected:
    bool Exists(const std::string& path) override { return LoadManager::FileExists(path, LoadSource::Auto); }
    std::optional<std::string> Load(const std::string& path) override {
        return LoadManager::LoadBytesAsString(path, LoadSource::Auto);
    }
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::LoadManager);
