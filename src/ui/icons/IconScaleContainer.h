#pragma once
// Content authored at one size, scaled uniformly to the style's icon width.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class IconScaleContainer : public StyledComponent<IconSizeData, &ConfigDataUtil::GetBaseIconSizeData> {
    ENGINE_TYPE_NAME("HostFramework.IconScaleContainer")
public:
    void fit();

protected:
    // While a scene is edited: fitted on creation and on every frame.
    void DesignTimeCreated() override { fit(); }
    void DesignTimeFrame() override { fit(); }
};

}  // namespace HostFramework
