#pragma once
// A reference from a template or a data asset to an asset that may live in another bundle:
//   "font": {"asset": "Res/Fonts", "name": "Title"}     (bundle path or alias, asset name)
//   "font": "Res/Fonts/Title.font"                        (a single-asset bundle)
// It is resolved through the installed resolver (the resource facade) when first used, so the other
// bundle need not be open when the template is built. A failed resolution is logged once and not retried.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class AssetResolver {
public:
    using Fn = std::function<Ref<Object>(const std::string& path, const std::string& name, const AssetType& type)>;
    static void Install(Fn fn);
    // Nothing when no resolver is installed or the asset cannot be loaded.
    static Ref<Object> Resolve(const std::string& path, const std::string& name, const AssetType& type);
};

template <class T>
class AssetLink {
public:
    AssetLink() = default;
    AssetLink(T* asset) : ref_(asset), tried_(true) {}
    AssetLink(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

    // Reads either JSON form; null gives an empty link.
    static AssetLink FromJson(const nlohmann::json& v) {
        if (v.is_null()) return {};
        if (v.is_string()) return AssetLink(v.get<std::string>(), "");
        return AssetLink(v.at("asset").get<std::string>(), v.value("name", std::string()));
    }

    T* get() const {
        if (!tried_ && !path_.empty()) {
            tried_ = true;
            ref_ = AssetResolver::Resolve(path_, name_, T::StaticAssetType()).template As<T>();
            if (!ref_) LogMissing();
        }
        return ref_.get();
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const AssetLink& o) const { return get() == o.get(); }

    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }

private:
    void LogMissing() const;
    mutable Ref<T> ref_;
    std::string path_, name_;
    mutable bool tried_ = false;
};

void LogMissingLinkedAsset(const std::string& path, const std::string& name, const AssetType& type);

template <class T>
void AssetLink<T>::LogMissing() const {
    LogMissingLinkedAsset(path_, name_, T::StaticAssetType());
}

}  // namespace Engine
