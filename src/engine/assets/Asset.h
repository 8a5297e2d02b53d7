#pragma once
// Loadable objects that come out of bundles, and the runtime type descriptors through which callers
// (C++ or scripts) say which kind of asset they want.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

// A kind of asset, with its base kind: asking for a base kind finds the derived ones too.
class AssetType {
public:
    AssetType(std::string name, const AssetType* base);
    AssetType(const AssetType&) = delete;
    AssetType& operator=(const AssetType&) = delete;

    const std::string& name() const { return name_; }
    const AssetType* base() const { return base_; }
    bool Is(const AssetType& other) const;

    // The root of every asset kind ("Engine.Object").
    static const AssetType& Object();
    // Looks a kind up by its full name; nothing for an unknown name.
    static const AssetType* Find(std::string_view name);

private:
    std::string name_;
    const AssetType* base_;
};

class Asset : public Object {
public:
    using Object::Object;
    virtual const AssetType& assetType() const = 0;
    // Asking for any asset (an AssetLink<Asset> takes whatever kind it names).
    static const AssetType& StaticAssetType() { return AssetType::Object(); }
    // Destroys the asset for every holder of a Ref to it (unloading a bundle with its objects).
    void Destroy() { MarkDestroyed(); }
};

// Declares the full type name and the asset kind of a class in its body; the .cpp defines
// StaticAssetType() with a function-local descriptor naming the same full name and its base kind.
#define ENGINE_ASSET_KIND(full)                                                                 \
    ENGINE_TYPE_NAME(full)                                                                      \
    static const ::Engine::AssetType& StaticAssetType();                                        \
    const ::Engine::AssetType& assetType() const override { return StaticAssetType(); }

// That definition, in the .cpp: the kind of Class is named `full` and derives from Base's kind. The
// kind is made while the program starts, so AssetType::Find knows every kind linked in.
#define ENGINE_DEFINE_ASSET_KIND(Class, full, Base)                                             \
    const ::Engine::AssetType& Class::StaticAssetType() {                                       \
        static ::Engine::AssetType t{full, &Base::StaticAssetType()};                           \
        return t;                                                                               \
    }                                                                                           \
    [[maybe_unused]] static const ::Engine::AssetType& Class##AssetKindAtStart = Class::StaticAssetType();

}  // namespace Engine
