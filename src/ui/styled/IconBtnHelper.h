#pragma once
// An icon button: background, and the icon at its sprite's native size.
#include "ui/styled/ButtonHelper.h"

namespace HostFramework {

class IconBtnHelper : public ButtonHelper<TextCostBtnHelperData, &ConfigDataUtil::GetBaseTextCostBtnHelperData> {
    ENGINE_TYPE_NAME("HostFramework.IconBtnHelper")
public:
    Engine::Ref<Engine::SceneObject> btnIconGo;
    void fit(bool force) override;
};

}  // namespace HostFramework
