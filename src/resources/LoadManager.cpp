#include "resources/LoadManager.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/Util.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/util/WholeFile.h"
#include "lua/Class.h"
#include "resources/AndroidAssets.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {
// Adds a slash only where the root lacks one: "data" and "ui/a" give "data/ui/a", and so do
// "data/" and "ui/a". An empty root leaves the path relative.
std::string JoinPath(const std::string& root, const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;  // an absolute path stands alone
    if (root.empty()) return path;
    if (root.back() == '/' || root.back() == '\\') return root + path;
    return root + "/" + path;
}

std::string DataRoot() { return Util::LUA_HOTFIX_PATH(); }
std::string SecondDataRoot() { return Util::SECOND_HOTFIX_PATH(); }
std::string PackageRoot() { return Util::PackagePath(); }

// LoadData under any source, into either kind of buffer.
template <class Buffer>
std::optional<Buffer> Load(const std::string& path, LoadSource source) {
    auto fromPackage = [](const std::string& p) {
        if constexpr (std::is_same_v<Buffer, std::string>)
            return AndroidAssets::ReadAllText(p);
        else
            return AndroidAssets::ReadAllBytes(p);
    };
    if (source == LoadSource::Auto) {
        // Tested before it is read, so a hot-update file is tested once and read once.
        for (LoadSource folder : {LoadSource::Data, LoadSource::SecondData})
            if (LoadManager::FileExists(path, folder))
                return Engine::ReadWholeFile<Buffer>(LoadManager::GetFullPath(LoadManager::StandardizePath(path), folder));
        return fromPackage(LoadManager::StandardizePath(path));
    }
    const std::string p = LoadManager::StandardizePath(path);
    if (source == LoadSource::Package) return fromPackage(p);
    return Engine::ReadWholeFile<Buffer>(LoadManager::GetFullPath(p, source));
}

// The full path of the bundle file "data/" + path in the source it is opened from, or nothing
// (logged) when Auto finds it nowhere. `sync` selects the synchronous form: its path keeps its
// backslashes, and a missing file also lists the packaged resources folder.
std::optional<std::string> BundleFile(const std::string& path, LoadSource source, bool sync) {
    const std::string file = JoinPath("data", path);
    auto opened = [&](LoadSource from) { return LoadManager::GetFullPath(sync ? file : LoadManager::StandardizePath(file), from); };
    // An explicit source is not tested for the file, so a missing one shows only when the open is
    // tried.
    if (source != LoadSource::Auto) return opened(source);
    // The reverse of the order in Load: a bundle present in both folders is taken from SecondData.
    if (LoadManager::FileExists(file, LoadSource::SecondData)) return opened(LoadSource::SecondData);
    if (LoadManager::FileExists(file, LoadSource::Data)) return opened(LoadSource::Data);
    if (AndroidAssets::GetStream(LoadManager::StandardizePath(file))) return opened(LoadSource::Package);

    Engine::Log::Error("file " + LoadManager::GetFullPath(file, LoadSource::Package) + " not exist!");
    if (sync) {
        // A diagnostic only: a folder that cannot be listed must not turn the empty result into
        // an error.
        std::error_code ec;
        fs::directory_iterator it(PackageRoot(), ec), end;
        std::vector<std::string> files, dirs;
        // An error in ec, from opening the folder or from a step, ends the listing. Each entry has
        // its own e2, so one that cannot be examined is merely listed as a file.
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            (it->is_directory(e2) ? dirs : files).push_back(it->path().string());
        }
        for (auto& f : files) Engine::Log::Info("GetFiles " + f);
        for (auto& d : dirs) Engine::Log::Info("GetDirectories " + d);
    }
    return std::nullopt;
}

// Bundles the scripts open themselves stay open until they unload them. Never destroyed, like the
// engine's own list of open bundles.
void KeepForScripts(const std::shared_ptr<Engine::AssetBundle>& bundle) {
    static auto* kept = new std::vector<std::shared_ptr<Engine::AssetBundle>>();
    if (!bundle) return;
    // Bundles destroyed since the last call are let go here, so the list does not grow with
    // everything the scripts ever opened. The search below keeps a bundle that is handed over
    // repeatedly from being held twice.
    kept->erase(std::remove_if(kept->begin(), kept->end(), [](auto& b) { return b->IsDestroyed(); }), kept->end());
    if (std::find(kept->begin(), kept->end(), bundle) == kept->end()) kept->push_back(bundle);
}
}  // namespace

// Changes separators only. Case is kept, since the file system may tell cases apart.
std::string LoadManager::StandardizePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Folds ASCII letters and the backslash and leaves other bytes alone, so UTF-8 names pass
// unchanged. A change here also changes the keys under which BundleManager finds its tasks.
char LoadManager::PathKeyChar(char c) {
    if (c == '\\') return '/';
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool LoadManager::PathCharEquals(char c1, char c2) { return PathKeyChar(c1) == PathKeyChar(c2); }

bool LoadManager::PathEquals(std::optional<std::string_view> a, std::optional<std::string_view> b) {
    // Two missing paths are equal; a missing one differs from any present one, even an empty one.
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if (!PathCharEquals((*a)[i], (*b)[i])) return false;
    return true;
}

std::string LoadManager::GetFullPath(const std::string& path, LoadSource source) {
    switch (source) {
        case LoadSource::SecondData: return JoinPath(SecondDataRoot(), path);
        case LoadSource::Data: return JoinPath(DataRoot(), path);
        case LoadSource::Package: return JoinPath(PackageRoot(), path);
        // Auto names no folder, so the path comes back as it was given.
        default: return path;
    }
}

bool LoadManager::FileExists(const std::string& path, LoadSource source) {
    // The folders are asked first, so a package stream is opened only when neither has the file.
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
    // A folder or a missing path gives 0, which a caller cannot tell from an empty file.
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

std::optional<Lua::Bytes> LoadManager::ReadAllBytesImpl(const std::string& fullPath) { return Engine::ReadWholeFile<Lua::Bytes>(fullPath); }

std::optional<std::string> LoadManager::LoadBytesAsString(const std::string& path, LoadSource source) {
    return Load<std::string>(path, source);
}

std::optional<Lua::Bytes> LoadManager::LoadData(const std::string& path, LoadSource source) { return Load<Lua::Bytes>(path, source); }

Lua::Bytes LoadManager::RemoveBOM(Lua::Bytes data) {
    // The size is tested before the bytes are read, so data shorter than three bytes comes back
    // whole.
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) data.erase(data.begin(), data.begin() + 3);
    return data;
}

std::string LoadManager::LoadText(const std::string& path) { return LoadText(path, LoadSource::Auto); }

std::string LoadManager::LoadText(const std::string& path, LoadSource source, const std::string* encoding) {
    // Read as a string: the text needs no second copy on its way out.
    auto data = Load<std::string>(path, source);
    // An unreadable file returns before the encoding is looked at, so a wrong encoding name throws
    // only when there is text to convert.
    if (!data) return "";
    // Only the UTF-8 mark is cut, and before any conversion; the marks of other encodings are left
    // to the converter.
    if (data->size() >= 3 && data->compare(0, 3, "\xEF\xBB\xBF") == 0) data->erase(0, 3);
    // Without an encoding the bytes go out as they are, with no check that they are valid UTF-8.
    if (!encoding) return std::move(*data);
    icu::UnicodeString text(data->data(), int32_t(data->size()), encoding->c_str());
    // ICU marks the string bogus when it cannot open a converter of that name; without this test
    // the script would get an empty text and no reason.
    if (text.isBogus()) throw Engine::ArgumentError("unknown text encoding " + *encoding);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::shared_ptr<Engine::AssetBundle> LoadManager::LoadAssetBundle(const std::string& path, LoadSource source) {
    auto file = BundleFile(path, source, true);
    // Null here means that Auto found no file. BundleManager caches such a result as a task
    // without a bundle, so its callers must test the bundle and not just the handle.
    if (!file) return nullptr;
    return Engine::AssetBundle::LoadFromFile(*file);
}

std::shared_ptr<Engine::AssetBundleCreateRequest> LoadManager::LoadAssetBundleAsync(const std::string& path, LoadSource source) {
    auto file = BundleFile(path, source, false);
    if (!file) return nullptr;
    return Engine::AssetBundle::LoadFromFileAsync(*file);
}

// Built on first use, and the same object for every caller.
ScriptFileLookup& ScriptFileLookup::Instance() {
    static ScriptFileLookup lookup;
    return lookup;
}

static Lua::Registration reg([] {
    using LS = LoadSource;
    // A function pointer carries no default arguments, so the forms with fewer arguments are
    // lambdas; StandardizePath and GetFullPath have a single form and are bound directly.
    Lua::Class<LoadManager>("HostFramework.LoadManager")
        .Static("StandardizePath", &LoadManager::StandardizePath)
        .Static("PathEquals",
                [](std::optional<std::string> a, std::optional<std::string> b) { return LoadManager::PathEquals(a, b); })
        .Static("GetFullPath", &LoadManager::GetFullPath)
        .Static("FileExists", [](const std::string& p) { return LoadManager::FileExists(p); })
        .Static("FileExists", [](const std::string& p, LS s) { return LoadManager::FileExists(p, s); })
        .Static("GetFileSize", [](const std::string& p) { return LoadManager::GetFileSize(p); })
        .Static("GetFileSize", [](const std::string& p, LS s) { return LoadManager::GetFileSize(p, s); })
        .Static("LoadData", [](const std::string& p) { return LoadManager::LoadData(p); })
        .Static("LoadData", [](const std::string& p, LS s) { return LoadManager::LoadData(p, s); })
        .Static("LoadText", [](const std::string& p) { return LoadManager::LoadText(p); })
        .Static("LoadText", [](const std::string& p, LS s) { return LoadManager::LoadText(p, s); })
        .Static("LoadText",
                [](const std::string& p, LS s, std::optional<std::string> encoding) {
                    // A missing encoding becomes a null pointer, which LoadText takes as no
                    // conversion. The pointer is to this call's own argument and is good only
                    // until it returns.
                    return LoadManager::LoadText(p, s, encoding ? &*encoding : nullptr);
                })
        .Static("LoadAssetBundle",
                [](const std::string& p, std::optional<LS> s) {
                    auto bundle = LoadManager::LoadAssetBundle(p, s.value_or(LS::Auto));
                    // Done in the binding and not in LoadAssetBundle, because C++ callers such as
                    // BundleTask own the bundle themselves and must be able to let it go.
                    KeepForScripts(bundle);
                    return bundle;
                })
        .Static("LoadAssetBundleAsync",
                [](const std::string& p, std::optional<LS> s) { return LoadManager::LoadAssetBundleAsync(p, s.value_or(LS::Auto)); })
        .StaticProperty("loadFromEditor", [] { return LoadManager::loadFromEditor; },
                        [](bool v) { LoadManager::loadFromEditor = v; })
        .StaticProperty("useDownloadData", [] { return LoadManager::useDownloadData; },
                        [](bool v) { LoadManager::useDownloadData = v; });
    // What LoadAssetBundleAsync answers with; a script waits on it and takes the bundle.
    Lua::Class<Engine::AssetBundleCreateRequest>("Engine.AssetBundleCreateRequest")
        .Property("isDone", [](Engine::AssetBundleCreateRequest& r) { return r.isDone(); })
        .Property("progress", [](Engine::AssetBundleCreateRequest& r) { return r.progress(); })
        .Property("assetBundle", [](Engine::AssetBundleCreateRequest& r) {
            // An asynchronous open has no bundle to keep when it starts, so it is kept once a
            // script reads it. Reading the property again adds nothing.
            KeepForScripts(r.assetBundle());
            return r.assetBundle();
        });
    // Scripts pass sources as these numbers, so they have to agree with the LoadSource enum.
    Lua::StaticClass("HostFramework.LoadSource")
        .Constant("Auto", 0)
        .Constant("Package", 1)
        .Constant("Data", 2)
        .Constant("SecondData", 3);
});

}  // namespace HostFramework
