#pragma once
// The boot screen's modal message box: a title, a body and up to two buttons, each running an action
// and closing the box. Shown by activating its own object, hidden by deactivating it.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace HostFramework {

class ConfirmBox : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.ConfirmBox")
public:
    using Action = std::function<void()>;

    Engine::Ref<Engine::SceneObject> ButtonsGroup;
    Engine::Ref<Engine::UI::Button> ButtonConfirm;
    Engine::Ref<Engine::UI::Button> ButtonCancel;
    Engine::Ref<Engine::UI::Text> Title;
    Engine::Ref<Engine::UI::Text> Body;
    Engine::Ref<Engine::UI::Text> TextConfirm;
    Engine::Ref<Engine::UI::Text> TextCancel;

    // Fills and shows the box. A button is shown only with an action; a word given as nothing comes
    // from the boot text table ("confirm", "cancel").
    void SetConfirmBoxInfo(const std::string& title, const std::string& body, Action onConfirm, Action onCancel,
                           const std::optional<std::string>& confirmWord = std::nullopt,
                           const std::optional<std::string>& cancelWord = std::nullopt);
    void Hide();
    bool IsShown() const;

    // Hiding the box drops every click listener of both buttons.
    void OnDisable() override;

private:
    void Arm(Engine::UI::Button* button, Action action);
};

}  // namespace HostFramework
