#include "ui/icons/IconLayout.h"

#include "engine/ui/RectTransform.h"
#include "ui/icons/BaseIcon.h"
#include "ui/icons/IconScaleContainer.h"
#include "ui/icons/IconUnscaleContainer.h"
#include "ui/styled/CommonText.h"

namespace HostFramework {

namespace {
void StyleText(const Engine::Ref<Engine::SceneObject>& o, const std::string& name, const std::string& size, glm::vec2 position, bool force) {
    if (!o) return;
    if (auto* text = o->GetComponent<CommonText>()) {
        text->nameType = name;
        text->fontSizeNameType = size;
        if (force) text->fit();
    }
    Engine::UI::RectOf(o.get())->anchoredPosition = position;
}
void Place(const Engine::Ref<Engine::SceneObject>& o, glm::vec2 position) {
    if (o) Engine::UI::RectOf(o.get())->anchoredPosition = position;
}
}  // namespace

std::shared_ptr<IconSizeType> IconLayout::Begin() {
    auto record = FitRecord();
    if (record) Engine::UI::RectOf(gameObject())->sizeDelta = record->iconSize;
    return record;
}

void IconLayout::Scale(const Child& scaleGo, bool force) const {
    if (auto* c = On<IconScaleContainer>(scaleGo)) {
        c->nameType = nameType;
        if (force) c->fit();
    }
}

void IconLayout::Level(const Child& levelText, const IconSizeType& r, bool force) const {
    StyleText(levelText, r.iconLevelText, r.iconLevelFontSize, r.userLevelOffset, force);
}

void IconLayout::Count(const Child& numText, const IconSizeType& r, bool force) const {
    StyleText(numText, r.iconNumText, r.iconNumFontSize, r.iconNumOffset, force);
}

void IconLayout::Unscale(const Child& unscaleGo, bool force) const {
    if (auto* c = On<IconUnscaleContainer>(unscaleGo)) {
        c->nameType = nameType;
        if (force) c->fit();
    }
}

void IconLayout::Frame(const Child& baseIcon, bool force) const {
    // The frame keeps its own style name; the icon's names its frame size.
    if (auto* c = On<BaseIcon>(baseIcon)) {
        c->iconStr = nameType;
        if (force) c->fit(false);
    }
}

void IconLayout::Corners(const Child& topLeft, const Child& topRight, const IconSizeType& r) const {
    Place(topLeft, r.TopLeftOffset);
    Place(topRight, r.TopRightOffset);
}

void IconLayout::Picture(const Child& iconImg, const IconSizeType& r) const {
    if (iconImg) Engine::UI::RectOf(iconImg.get())->sizeDelta = r.iconImgSize;
}

void IconLayout::Badge(const Child& levelBg, const IconSizeType& r) const { Place(levelBg, r.userLevelOffset); }

}  // namespace HostFramework
