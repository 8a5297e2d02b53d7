#pragma once
// A button with a caption and a resource amount in a row: row spacing, background, amount, caption.
#include "ui/styled/ButtonHelper.h"

namespace HostFramework {

class TextResBtnHelper : public ButtonHelper<TextResBtnHelperData, &ConfigDataUtil::GetBaseTextResBtnHelperData> {
    ENGINE_TYPE_NAME("HostFramework.TextResBtnHelper")
public:
    Engine::Ref<Engine::SceneObject> textGo;
    Engine::Ref<Engine::SceneObject> resTextGo;
    Engine::Ref<Engine::SceneObject> container;
    void fit(bool force) override;
};

}  // namespace HostFramework
