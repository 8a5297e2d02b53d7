#pragma once
// The scheme the hero, item and user icons share: the object takes the style's icon size, then each
// child that is set gets its step in the member's order. A child component always gets its style
// name and is fitted only when forced.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class IconLayout : public StyledComponent<IconSizeData, &ConfigDataUtil::GetBaseIconSizeData> {
public:
    void ForceFit() { fit(true); }
    virtual void fit(bool force) = 0;

protected:
    using Child = Engine::Ref<Engine::SceneObject>;
    // While a scene is edited the icon refits itself on creation and on every frame, from a freshly
    // built lookup map; its children get their names but are not fitted.
    void DesignTimeCreated() override { fit(false); }
    void DesignTimeFrame() override {
        RebuildMap();
        fit(false);
    }
    // The icon's own size; the record, or nothing when there is nothing to fit.
    std::shared_ptr<IconSizeType> Begin();
    void Scale(const Child& scaleGo, bool force) const;
    void Level(const Child& levelText, const IconSizeType& r, bool force) const;
    void Count(const Child& numText, const IconSizeType& r, bool force) const;
    void Unscale(const Child& unscaleGo, bool force) const;
    void Frame(const Child& baseIcon, bool force) const;
    void Corners(const Child& topLeft, const Child& topRight, const IconSizeType& r) const;
    void Picture(const Child& iconImg, const IconSizeType& r) const;
    void Badge(const Child& levelBg, const IconSizeType& r) const;
};

}  // namespace HostFramework
