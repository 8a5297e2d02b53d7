#pragma once
// The asset kinds a bundle can hold. The kind of a bundle entry follows its extension; the objects
// are made when the entry is first loaded and belong to the bundle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

enum class AssetKind { None, Template, Scene, Data, Text, Texture, Audio, Video, Timeline, Material, Manifest, Font };

// The kind of a bundle entry by its path (extension compared without regard to case). Entries of
// kind None are not assets and are invisible to loads.
AssetKind KindOfEntry(std::string_view entryPath);

// An object template (".prefab"): the JSON of a scene-object tree, instantiated by the scene code.
class Template : public Asset {
    ENGINE_ASSET_KIND("Engine.Template")
public:
    Template(std::string name, nlohmann::json tree) : Asset(std::move(name)), tree_(std::move(tree)) {}
    const nlohmann::json& tree() const { return tree_; }

private:
    nlohmann::json tree_;
};

// Text and raw bytes (".txt", ".bytes", ".json", ".lua"); binary-safe.
class TextAsset : public Asset {
    ENGINE_ASSET_KIND("Engine.TextAsset")
public:
    TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A data asset (".asset"): a JSON object. Its optional member "type" names a registered data-asset
// kind, whose object reads the JSON; without one it is a plain data asset.
class DataAsset : public Asset {
    ENGINE_ASSET_KIND("Engine.DataAsset")
public:
    using Factory = std::function<std::shared_ptr<DataAsset>(std::string name)>;
    explicit DataAsset(std::string name) : Asset(std::move(name)) {}
    const nlohmann::json& data() const { return data_; }

    // Fills the asset from its JSON; derived kinds read their fields (and may throw on bad data).
    virtual void Read(const nlohmann::json& data) { data_ = data; }

    // Registers a derived kind under T::StaticAssetType().name() (its base must be a data asset).
    template <class T>
    static void Register() {
        RegisterFactory(T::StaticAssetType().name(), [](std::string name) { return std::make_shared<T>(std::move(name)); });
    }
    static void RegisterFactory(const std::string& typeName, Factory factory);
    static const Factory* FindFactory(std::string_view typeName);

private:
    nlohmann::json data_;
};

class Texture : public Asset {
    ENGINE_ASSET_KIND("Engine.Texture")
public:
    Texture(std::string name, int width, int height) : Asset(std::move(name)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
};

// The sprite over a whole texture; a ".png" entry gives its texture first, then this sprite.
class Sprite : public Asset {
    ENGINE_ASSET_KIND("Engine.Sprite")
public:
    Sprite(std::string name, Ref<Texture> texture, int width, int height)
        : Asset(std::move(name)), texture_(std::move(texture)), width_(width), height_(height) {}
    const Ref<Texture>& texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Ref<Texture> texture_;
    int width_, height_;
};

// A video (".mp4"); its length in seconds comes from the movie header, 0 when it has none.
class VideoClip : public Asset {
    ENGINE_ASSET_KIND("Engine.VideoClip")
public:
    VideoClip(std::string name, size_t byteLength, double length = 0)
        : Asset(std::move(name)), byteLength_(byteLength), length_(length) {}
    size_t byteLength() const { return byteLength_; }
    double length() const { return length_; }

private:
    size_t byteLength_;
    double length_;
};

// Makes the objects of one entry from its bytes, main object first. Malformed content (bad JSON,
// a PNG without its header) gives no objects and an error text.
std::vector<std::shared_ptr<Asset>> MakeAssets(std::string_view entryPath, AssetKind kind, std::string bytes,
                                               std::string& error);

// The file name of an entry path without its extension ("UI/Cover.prefab" -> "Cover").
std::string_view EntryStem(std::string_view entryPath);

}  // namespace Engine
