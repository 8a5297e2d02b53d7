/*
 * Finds files in the hot-update folder, the second download folder or the package, and reads them
 * or opens bundles from them. RootOf turns a source into a folder, FullPath joins it to the path,
 * and existence tests go through ExistsIn, which holds package paths to the stricter
 * PackageReadable. Under Auto a bundle open lets Choose pick the source, second download folder
 * first, while LoadData tries the hot-update folder first. No lookup is remembered, so a file that
 * arrives between two calls is seen by the second.
 */
#include "resources/BundleFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/App.h"
#include "engine/AssetBundle.h"
#include "engine/Log.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

std::string Standardize(std::string p) {
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The root of a source, with a trailing slash; empty for Auto.
std::string RootOf(LoadSource source) {
    const auto& app = Engine::GetApp();
    switch (source) {
        case LoadSource::Data: return app.persistentDataPath + "/data/";
        case LoadSource::SecondData: return app.persistentDataPath + "/.upd_second/";
        case LoadSource::Package: {
            std::string root = app.packagePath;
            // FullPath joins by plain concatenation, so the root has to end in a slash. An empty
            // root stays empty: adding a slash would turn "a/b" into "/a/b", a path from the file
            // system root.
            if (!root.empty() && root.back() != '/') root += '/';
            return root;
        }
        case LoadSource::Auto: break;
    }
    return {};
}

std::string FullPath(const std::string& path, LoadSource source) {
    // An absolute path wins over the source and comes back unchanged.
    if (source == LoadSource::Auto || fs::path(path).is_absolute()) return path;
    return RootOf(source) + path;
}

bool Exists(const std::string& file, LoadSource source) {
    // With an error code a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(FullPath(Standardize(file), source), ec);
}

// The package is read only by relative path, never above its root, and only files.
bool PackageReadable(const std::string& path) {
    // Takes a path with forward slashes: where a backslash is no separator, "..\x" would be one
    // component and not match "..". Whole components are compared, so "a/../b" is refused although
    // it stays below the root, while "a..b" passes.
    fs::path p(path);
    if (path.empty() || p.is_absolute()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    std::error_code ec;
    return fs::is_regular_file(FullPath(path, LoadSource::Package), ec);
}

bool ExistsIn(const std::string& path, LoadSource source) {
    if (source == LoadSource::Package) return PackageReadable(Standardize(path));
    return Exists(path, source);
}

// The source an Auto open takes, or Auto when the file is in none.
LoadSource Choose(const std::string& file) {
    for (LoadSource s : {LoadSource::SecondData, LoadSource::Data, LoadSource::Package})
        if (ExistsIn(file, s)) return s;
    return LoadSource::Auto;
}

}  // namespace

const std::string& BundleFiles::ExtName() {
    static const std::string ext = ".bundle";
    return ext;
}

std::shared_ptr<Engine::AssetBundle> BundleFiles::LoadAssetBundle(const std::string& path, LoadSource source) {
    // For example "ui/a.bundle" becomes "data/ui/a.bundle", and under Data that is
    // persistentDataPath + "/data/data/ui/a.bundle", since the root has a "data" folder of its
    // own. With an explicit source the file is not tested before the open.
    const std::string file = (fs::path("data") / path).string();
    if (source == LoadSource::Auto) {
        source = Choose(file);
        if (source == LoadSource::Auto) {
            Engine::Log::Error("file " + FullPath(file, LoadSource::Package) + " not exist!");
            return nullptr;
        }
    }
    return Engine::AssetBundle::LoadFromFile(FullPath(file, source));
}

std::shared_ptr<Engine::AssetBundleCreateRequest> BundleFiles::LoadAssetBundleAsync(const std::string& path,
                                                                                   LoadSource source) {
    const std::string file = (fs::path("data") / path).string();
    if (source == LoadSource::Auto) {
        source = Choose(file);
        if (source == LoadSource::Auto) {
            Engine::Log::Error("file " + FullPath(file, LoadSource::Package) + " not exist!");
            return nullptr;
        }
    }
    return Engine::AssetBundle::LoadFromFileAsync(FullPath(Standardize(file), source));
}

bool BundleFiles::FileExists(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto)
        return ExistsIn(path, LoadSource::Data) || ExistsIn(path, LoadSource::SecondData) ||
               ExistsIn(path, LoadSource::Package);
    return ExistsIn(path, source);
}

int64_t BundleFiles::GetFileSize(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) {
        int64_t s = GetFileSize(path, LoadSource::Data);
        // Size 0 stands for absent, so an empty hot-update file also falls through to the package.
        return s != 0 ? s : GetFileSize(path, LoadSource::Package);
    }
    const std::string p = Standardize(path);
    if (source == LoadSource::Package && !PackageReadable(p)) return 0;
    std::error_code ec;
    auto size = fs::file_size(FullPath(p, source), ec);
    return ec ? 0 : int64_t(size);
}

std::optional<std::string> BundleFiles::LoadData(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) {
        // The first folder that has the file decides: if reading it then fails, the result is
        // nothing and no later source is tried.
        if (ExistsIn(path, LoadSource::Data)) return LoadData(path, LoadSource::Data);
        if (ExistsIn(path, LoadSource::SecondData)) return LoadData(path, LoadSource::SecondData);
        return LoadData(path, LoadSource::Package);
    }
    const std::string p = Standardize(path);
    if (source == LoadSource::Package && !PackageReadable(p)) return std::nullopt;
    std::ifstream in(FullPath(p, source), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string BundleFiles::LoadText(const std::string& path, LoadSource source) {
    auto data = LoadData(path, source);
    if (!data) return {};
    // The size test comes first, so shorter files pass through whole; a file of just the three
    // mark bytes gives "".
    if (data->size() >= 3 && data->compare(0, 3, "\xEF\xBB\xBF") == 0) return data->substr(3);
    return std::move(*data);
}

bool BundleFiles::PathEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded ('A' 65 + 32 = 'a' 97), so "Bundles\UI" equals
        // "bundles/ui" while bytes of other characters must match exactly.
        unsigned char x = a[i] == '\\' ? '/' : a[i], y = b[i] == '\\' ? '/' : b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace HostFramework
