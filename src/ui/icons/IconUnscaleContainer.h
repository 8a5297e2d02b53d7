#pragma once
// Content that must not scale with the icon: resized to the style's icon size instead.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class IconUnscaleContainer : public StyledComponent<IconSizeData, &ConfigDataUtil::GetBaseIconSizeData> {
    ENGINE_TYPE_NAME("HostFramework.IconUnscaleContainer")
public:
    void fit();

protected:
    // While a scene is edited: fitted on creation and on every frame.
    void DesignTimeCreated() override { fit(); }
    void DesignTimeFrame() override { fit(); }
};

}  // namespace HostFramework
