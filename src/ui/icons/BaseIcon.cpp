#include "ui/icons/BaseIcon.h"

#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "resources/ResourceManager.h"

namespace HostFramework {

bool BaseIcon::Suffix(const std::string& iconStr, std::string& suffix, bool& mid) {
    mid = iconStr.starts_with("Mid");
    const size_t prefix = mid ? 11 : 8;
    if (iconStr.size() < prefix) return false;
    suffix = iconStr.substr(prefix);
    return true;
}

void BaseIcon::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    Engine::UI::RectOf(gameObject())->sizeDelta = record->frameSize;
    // An icon without a parent counts as unscaled.
    Engine::SceneObject* parent = gameObject()->parent();
    const glm::vec3 ps = parent ? parent->localScale : glm::vec3(1.f);
    for (auto* img : {&frameImg, &ShadowImg, &StarBgImg})
        if (*img) (*img)->localScale = glm::vec3(1.f / ps.x, 1.f / ps.y, 1.f);
    if (iconImg) Engine::UI::RectOf(iconImg.get())->sizeDelta = record->iconSize;

    if (iconStr.empty()) return;
    std::string suffix;
    bool mid = false;
    if (!Suffix(iconStr, suffix, mid)) {
        Engine::Log::Error(iconStr + " not fit");
        return;
    }
    SetBackground(ShadowImg, "icon_mid_img_bg_", "icon_img_bg_", suffix, mid);
    SetBackground(StarBgImg, "icon_mid_star_bg_", "icon_star_bg_", suffix, mid);
}

void BaseIcon::SetBackground(const Engine::Ref<Engine::SceneObject>& target, const char* midName, const char* name,
                             const std::string& suffix, bool mid) const {
    auto* image = On<Engine::UI::Image>(target);
    if (!image) return;
    const std::string path = std::string(kIconBase) + (mid ? midName : name) + suffix + ".png";
    auto sprite = ResourceManager::LazyLoadAsset<Engine::Sprite>(path, LoadSource::Auto);
    // A sprite that cannot be loaded leaves the image without one, so a re-styled icon never shows
    // the frame of its previous size.
    image->sprite = sprite.get();
    if (!sprite) {
        Engine::Log::Error("BaseIcon: no sprite " + path);
        return;
    }
    image->SetNativeSize();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<BaseIcon>("HostFramework.BaseIcon")
        .Field("nameType", &BaseIcon::nameType)
        .Field("iconStr", &BaseIcon::iconStr)
        .Field("iconImg", &BaseIcon::iconImg)
        .Field("frameImg", &BaseIcon::frameImg)
        .Field("ShadowImg", &BaseIcon::ShadowImg)
        .Field("StarBgImg", &BaseIcon::StarBgImg);
    return true;
}();
}  // namespace

}  // namespace HostFramework
