#pragma once
// A text button: background and styled caption.
#include "ui/styled/ButtonHelper.h"

namespace HostFramework {

class TextBtnHelper : public ButtonHelper<TextBtnHelperData, &ConfigDataUtil::GetBaseTextBtnHelperData> {
    ENGINE_TYPE_NAME("HostFramework.TextBtnHelper")
public:
    Engine::Ref<Engine::SceneObject> textGo;
    void fit(bool force) override;
};

}  // namespace HostFramework
