#pragma once
// A bundle file: a ZIP archive whose entries are assets named by their asset path, kept in archive
// order (the first entry is "the first asset"). Names match without regard to case, on the full
// asset path or on the file name without its extension. Scenes (".scene") are listed apart and
// loaded through the scene manager.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AsyncOperation.h"

struct zip;

namespace Engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle : public Object {
    ENGINE_TYPE_NAME("Engine.AssetBundle")
public:
    ~AssetBundle() override;

    // Opens a bundle file at once; nothing (and an error entry in the log) when it cannot be read
    // as a bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // Opens across frames: the file is read off the main thread and the request completes at the
    // next frame step (with no bundle when the file cannot be read as one).
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

    // Every bundle opened and not unloaded yet, in the order they were opened.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

    // Frees the objects of unloaded bundles (kept by Unload(false)) that nothing refers to any
    // more: no Ref and no other owner. Objects of open bundles stay, their bundle gives them out
    // again. Gives the number of objects freed.
    static size_t UnloadUnusedAssets();

    const std::string& path() const { return path_; }
    // Asset paths of the entries that are assets, in archive order (scenes excluded).
    const std::vector<std::string>& GetAllAssetNames() const;
    const std::vector<std::string>& GetAllScenePaths() const { return scenePaths_; }
    bool Contains(std::string_view name) const;

    // The first object in archive order whose entry matches `name` and whose kind is `type` or
    // derives from it; nothing when there is none. Loading again gives the same object.
    Ref<Asset> LoadAsset(std::string_view name, const AssetType& type = AssetType::Object());
    template <class T>
    Ref<T> LoadAsset(std::string_view name) {
        return LoadAsset(name, T::StaticAssetType()).template As<T>();
    }
    // The same load, completing at the next frame step.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const AssetType& type = AssetType::Object());

    // The JSON of a scene entry matched like an asset name; nothing when the bundle has no such
    // scene or its JSON is malformed. `scenePath` receives the entry's path.
    std::optional<nlohmann::json> ReadScene(std::string_view name, std::string* scenePath = nullptr);

    // Closes the bundle. With `unloadAllLoadedObjects` the objects loaded from it are destroyed
    // too; otherwise they stay alive and usable. The bundle reads as destroyed afterwards.
    void Unload(bool unloadAllLoadedObjects);

    struct Entry {
        std::string path;
        AssetKind kind;
        long long index;
        std::vector<std::shared_ptr<Asset>> objects;  // made on first load
        bool failed = false;                          // malformed content, reported once
    };

private:
    friend class AssetBundleCreateRequest;
    AssetBundle(std::string path, std::shared_ptr<std::string> bytes, zip* archive);
    // Opens an archive over bytes already read; nothing when they are no ZIP archive.
    static std::shared_ptr<AssetBundle> FromBytes(const std::string& path, std::shared_ptr<std::string> bytes);
    bool Matches(const Entry& e, std::string_view name) const;
    // The entry's bytes; false, with `error` saying why, when its declared sizes are refused or
    // the read fails.
    bool ReadEntry(const Entry& e, std::string& out, std::string& error);
    const std::vector<std::shared_ptr<Asset>>& ObjectsOf(Entry& e);
    void Close();

    std::string path_;
    std::shared_ptr<std::string> bytes_;  // the archive lives in memory; libzip reads from here
    zip* archive_ = nullptr;
    std::vector<Entry> entries_;
    mutable std::vector<std::string> assetNames_;  // listed on first use
    std::vector<std::string> scenePaths_;
    // Asset entries by full path and by stem, hashed without regard to case (open addressing with
    // linear probing, at most half full, nothing ever removed), so a lookup is one short probe run
    // instead of a scan. Keys go in in archive order, so names that match lie along their probe
    // run in archive order too.
    struct NameKey {
        std::string_view name;  // into the entry's path
        uint32_t entry;         // kNoEntry: a free slot
    };
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    std::vector<NameKey> assetIndex_;
    void IndexAssetNames();
    // Visits the indexes of the asset entries matching `name`, in archive order, until `visit`
    // answers true; whether it did.
    template <class Visit>
    bool ForEachAssetMatch(std::string_view name, Visit&& visit) const;
};

class AssetBundleCreateRequest : public AsyncOperation {
public:
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
    // Finishes the open now instead of at the next frame step (waiting for the read if it runs).
    void CompleteNow() {
        if (!isDone()) Step();
    }
    struct Pending;

private:
    friend class AssetBundle;
    void Step() override;
    std::string path_;
    std::shared_ptr<Pending> pending_;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest : public AsyncOperation {
public:
    // The loaded object, or nothing.
    const Ref<Asset>& asset() const { return asset_; }

private:
    friend class AssetBundle;
    void Step() override;
    Ref<AssetBundle> bundle_;
    std::string name_;
    const AssetType* type_ = nullptr;
    Ref<Asset> asset_;
};

}  // namespace Engine
