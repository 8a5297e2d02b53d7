#pragma once
// The frame of an icon: frame size, picture size, frame images kept at their pixel size inside a
// scaled parent, and the shadow and star backgrounds of the frame size named by `iconStr`.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class BaseIcon : public StyledComponent<BaseIconData, &ConfigDataUtil::GetBaseIconData> {
    ENGINE_TYPE_NAME("HostFramework.BaseIcon")
public:
    static constexpr const char* kIconBase = "Assets/Zarvo/Res/UITextures/IconBase/";

    std::string iconStr = "IconSizeXL";
    Engine::Ref<Engine::SceneObject> iconImg;
    Engine::Ref<Engine::SceneObject> frameImg;
    Engine::Ref<Engine::SceneObject> ShadowImg;
    Engine::Ref<Engine::SceneObject> StarBgImg;

    void fit(bool force);

    // The size suffix of a frame size name ("IconSizeXL" gives "XL", "MidIconSizeL" gives "L") and
    // whether it takes the "icon_mid_" sprites; false for a name shorter than its prefix.
    static bool Suffix(const std::string& iconStr, std::string& suffix, bool& mid);

protected:
    // While a scene is edited the frame refits itself on creation and on every frame, from a freshly
    // built lookup map.
    void DesignTimeCreated() override { fit(false); }
    void DesignTimeFrame() override {
        RebuildMap();
        fit(false);
    }

private:
    void SetBackground(const Engine::Ref<Engine::SceneObject>& target, const char* midName, const char* name,
                       const std::string& suffix, bool mid) const;
};

}  // namespace HostFramework
