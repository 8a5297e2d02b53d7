#include "resources/LoadManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Util.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "lua/Class.h"
#include "resources/AndroidAssets.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {
std::string JoinPath(const std::string& root, const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;  // an absolute path stands alone
    if (root.empty()) return path;
    if (root.back() == '/' || root.back() == '\\') return root + path;
    return root + "/" + path;
}

std::optional<std::string> ReadWhole(const std::string& fullPath) {
    std::error_code ec;
    if (!fs::is_regular_file(fullPath, ec)) return std::nullopt;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

Lua::Bytes ToBytes(const std::string& s) { return Lua::Bytes(s.begin(), s.end()); }
}  // namespace

std::string LoadManager::DataRoot() { return Util::LUA_HOTFIX_PATH(); }
std::string LoadManager::SecondDataRoot() { return Util::SECOND_HOTFIX_PATH(); }
std::string LoadManager::PackageRoot() { return Util::PackagePath(); }

std::string LoadManager::StandardizePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool LoadManager::PathCharEquals(char c1, char c2) {
    if (c1 == '\\') c1 = '/';
    if (c2 == '\\') c2 = '/';
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(c1) == lower(c2);
}

bool LoadManager::PathEquals(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a == b) return true;
    if (!a || !b || a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if (!PathCharEquals((*a)[i], (*b)[i])) return false;
    return true;
}

std::string LoadManager::GetFullPath(const std::string& path, LoadSource source) {
    switch (source) {
        case LoadSource::SecondData: return JoinPath(SecondDataRoot(), path);
        case LoadSource::Data: return JoinPath(DataRoot(), path);
        case LoadSource::Package: return JoinPath(PackageRoot(), path);
        default: return path;
    }
}

bool LoadManager::FileExists(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto)
        return FileExists(path, LoadSource::Data) || FileExists(path, LoadSource::SecondData) ||
               AndroidAssets::GetStream(StandardizePath(path)) != nullptr;
    const std::string p = StandardizePath(path);
    if (source == LoadSource::Package) return AndroidAssets::GetStream(p) != nullptr;
    std::error_code ec;
    return fs::is_regular_file(GetFullPath(p, source), ec);
}

int64_t LoadManager::GetFileSizeImpl(const std::string& fullPath) {
    std::error_code ec;
    if (!fs::is_regular_file(fullPath, ec)) return 0;
    auto n = fs::file_size(fullPath, ec);
    return ec ? 0 : int64_t(n);
}

int64_t LoadManager::GetFileSize(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) {
        // The second download folder is not consulted here, and an empty file counts as absent.
        const int64_t s = GetFileSize(path, LoadSource::Data);
        return s != 0 ? s : AndroidAssets::GetFileSize(StandardizePath(path));
    }
    const std::string p = StandardizePath(path);
    if (source == LoadSource::Package) return AndroidAssets::GetFileSize(p);
    return GetFileSizeImpl(GetFullPath(p, source));
}

std::optional<Lua::Bytes> LoadManager::ReadAllBytesImpl(const std::string& fullPath) {
    auto s = ReadWhole(fullPath);
    if (!s) return std::nullopt;
    return ToBytes(*s);
}

std::optional<std::string> LoadManager::LoadBytesAsString(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) {
        if (FileExists(path, LoadSource::Data)) return ReadWhole(GetFullPath(StandardizePath(path), LoadSource::Data));
        if (FileExists(path, LoadSource::SecondData))
            return ReadWhole(GetFullPath(StandardizePath(path), LoadSource::SecondData));
        return AndroidAssets::ReadAllText(StandardizePath(path));
    }
    const std::string p = StandardizePath(path);
    if (source == LoadSource::Package) return AndroidAssets::ReadAllText(p);
    return ReadWhole(GetFullPath(p, source));
}

std::optional<Lua::Bytes> LoadManager::LoadData(const std::string& path, LoadSource source) {
    auto s = LoadBytesAsString(path, source);
    if (!s) return std::nullopt;
    return ToBytes(*s);
}

Lua::Bytes LoadManager::RemoveBOM(Lua::Bytes data) {
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) data.erase(data.begin(), data.begin() + 3);
    return data;
}

std::string LoadManager::LoadText(const std::string& path) { return LoadText(path, LoadSource::Auto); }

std::string LoadManager::LoadText(const std::string& path, LoadSource source) {
    auto data = LoadData(path, source);
    if (!data) return "";
    Lua::Bytes text = RemoveBOM(std::move(*data));
    return std::string(text.begin(), text.end());
}

std::optional<std::string> LoadManager::BundleFilePath(const std::string& path, LoadSource source, bool listPackage) {
    const std::string file = JoinPath("data", path);
    if (source != LoadSource::Auto) return GetFullPath(listPackage ? file : StandardizePath(file), source);
    LoadSource chosen;
    if (FileExists(file, LoadSource::SecondData))
        chosen = LoadSource::SecondData;
    else if (FileExists(file, LoadSource::Data))
        chosen = LoadSource::Data;
    else if (AndroidAssets::GetStream(StandardizePath(file)))
        chosen = LoadSource::Package;
    else {
        Engine::Log::Error("file " + GetFullPath(file, LoadSource::Package) + " not exist!");
        if (listPackage) {
            // A diagnostic only: a folder that cannot be listed must not turn the empty result
            // into an error.
            std::error_code ec;
            fs::directory_iterator it(PackageRoot(), ec), end;
            std::vector<std::string> files, dirs;
            for (; !ec && it != end; it.increment(ec)) {
                std::error_code e2;
                (it->is_directory(e2) ? dirs : files).push_back(it->path().string());
            }
            for (auto& f : files) Engine::Log::Info("GetFiles " + f);
            for (auto& d : dirs) Engine::Log::Info("GetDirectories " + d);
        }
        return std::nullopt;
    }
    // The synchronous form joins without converting backslashes; the asynchronous one converts.
    return GetFullPath(listPackage ? file : StandardizePath(file), chosen);
}

ScriptFileLookup& ScriptFileLookup::Instance() {
    static ScriptFileLookup lookup;
    return lookup;
}

static Lua::Registration reg([] {
    using LS = LoadSource;
    Lua::Class<LoadManager>("HostFramework.LoadManager")
        .Static("StandardizePath", &LoadManager::StandardizePath)
        .Static("PathEquals", &LoadManager::PathEquals)
        .Static("GetFullPath", &LoadManager::GetFullPath)
        .Static("FileExists", [](const std::string& p) { return LoadManager::FileExists(p); })
        .Static("FileExists", [](const std::string& p, LS s) { return LoadManager::FileExists(p, s); })
        .Static("GetFileSize", [](const std::string& p) { return LoadManager::GetFileSize(p); })
        .Static("GetFileSize", [](const std::string& p, LS s) { return LoadManager::GetFileSize(p, s); })
        .Static("LoadData", [](const std::string& p) { return LoadManager::LoadData(p); })
        .Static("LoadData", [](const std::string& p, LS s) { return LoadManager::LoadData(p, s); })
        .Static("LoadText", [](const std::string& p) { return LoadManager::LoadText(p); })
        .Static("LoadText", [](const std::string& p, LS s) { return LoadManager::LoadText(p, s); })
        .StaticProperty("loadFromEditor", [] { return LoadManager::loadFromEditor; },
                        [](bool v) { LoadManager::loadFromEditor = v; })
        .StaticProperty("useDownloadData", [] { return LoadManager::useDownloadData; },
                        [](bool v) { LoadManager::useDownloadData = v; });
    Lua::StaticClass("HostFramework.LoadSource")
        .Constant("Auto", 0)
        .Constant("Package", 1)
        .Constant("Data", 2)
        .Constant("SecondData", 3);
});

}  // namespace HostFramework
