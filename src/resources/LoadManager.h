#pragma once
// The file resolver: relative paths under the hot-update folder, the second download folder or the
// application package, each operation with its own order under LoadSource::Auto.
#include <cstdint>
#include <optional>
#include <string>

#include "lua/Core.h"
#include "lua/ScriptFiles.h"
#include "resources/LoadSource.h"

namespace HostFramework {

class LoadManager {
public:
    static std::string StandardizePath(std::string path);
    static bool PathEquals(const std::optional<std::string>& path1, const std::optional<std::string>& path2);
    static bool PathCharEquals(char c1, char c2);
    static std::string GetFullPath(const std::string& path, LoadSource source);
    static bool FileExists(const std::string& path, LoadSource source = LoadSource::Auto);
    static int64_t GetFileSize(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::optional<Lua::Bytes> LoadData(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::string LoadText(const std::string& path);
    static std::string LoadText(const std::string& path, LoadSource source);
    static Lua::Bytes RemoveBOM(Lua::Bytes data);
    static int64_t GetFileSizeImpl(const std::string& fullPath);
    static std::optional<Lua::Bytes> ReadAllBytesImpl(const std::string& fullPath);
    static std::string GetAndroidAssetsPath(const std::string& path) { return path; }

    // The bundle file "data/" + path that LoadAssetBundle and LoadAssetBundleAsync open: the full
    // path in the chosen source, or nothing (logged) when Auto finds it nowhere. `listPackage` adds
    // the diagnostic listing of the packaged resources folder of the synchronous form.
    static std::optional<std::string> BundleFilePath(const std::string& path, LoadSource source, bool listPackage);

    static inline bool loadFromEditor = false;
    static inline bool useDownloadData = false;

    // Roots of the sources: hot-update folder and second download folder (both ending in "/"), and
    // the packaged resources folder.
    static std::string DataRoot();
    static std::string SecondDataRoot();
    static std::string PackageRoot();

    // Same bytes as LoadData, as text, without the conversion (the script loader's read).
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
