#pragma once
// The host's message popup: title, content and an OK button at fixed child paths of its template.
// It hides the close button, localises the OK caption ("noticeOk") and removes the popup on OK.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace HostFramework {

class UIMessage;

class MessageLayer : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.MessageLayer")
public:
    void Awake() override;
    void OnDestroy() override;

    void OnOkClick();
    void SetMessage(const UIMessage& message);

private:
    Engine::Ref<Engine::SceneObject> _uiRoot;  // kept as authored; nothing reads it
    Engine::Ref<Engine::SceneObject> _btnObj;
    Engine::Ref<Engine::UI::Button> _button;
    Engine::Ref<Engine::UI::Text> _contentText;
    Engine::Ref<Engine::UI::Text> _titleText;
    int okListener_ = 0;
};

}  // namespace HostFramework
