#pragma once
// A cost button: background and resource amount.
#include "ui/styled/ButtonHelper.h"

namespace HostFramework {

class TextCostBtnHelper : public ButtonHelper<TextCostBtnHelperData, &ConfigDataUtil::GetBaseTextCostBtnHelperData> {
    ENGINE_TYPE_NAME("HostFramework.TextCostBtnHelper")
public:
    Engine::Ref<Engine::SceneObject> resGo;
    void fit(bool force) override;
};

}  // namespace HostFramework
