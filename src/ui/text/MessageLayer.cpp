#include "ui/text/MessageLayer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/text/LocalizationManager.h"
#include "ui/text/UIMessage.h"

namespace HostFramework {

namespace {
// A template without one of its fixed children still shows what it has; the gap is logged.
Engine::SceneObject* Child(Engine::SceneObject* root, const char* path) {
    Engine::SceneObject* o = root->Find(path);
    if (!o) Engine::Log::Error(std::string("MessageLayer: no child ") + path);
    return o;
}
template <class T>
T* ComponentAt(Engine::SceneObject* root, const char* path) {
    Engine::SceneObject* o = Child(root, path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (o && !c) Engine::Log::Error(std::string("MessageLayer: ") + path + " has no " + std::string(T::StaticTypeName));
    return c;
}
}  // namespace

void MessageLayer::Awake() {
    Engine::SceneObject* root = gameObject();
    _titleText = ComponentAt<Engine::UI::Text>(root, "PopupBgSmall/TitleText");
    if (auto* close = Child(root, "PopupBgSmall/CommonCloseBtn")) close->SetActive(false);
    _contentText = ComponentAt<Engine::UI::Text>(root, "PopupBgSmall/CommonText");
    _btnObj = Child(root, "PopupBgSmall/OkButton");
    if (auto* caption = ComponentAt<Engine::UI::Text>(root, "PopupBgSmall/OkButton/CommonText")) {
        if (auto* texts = LocalizationManager::Instance())
            caption->text = texts->getLocalizedString("noticeOk");
        else
            Engine::Log::Error("MessageLayer: no LocalizationManager; the OK caption stays as authored");
    }
    _button = _btnObj ? _btnObj->GetComponent<Engine::UI::Button>() : nullptr;
    if (_button)
        okListener_ = _button->onClick.AddListener([this] { OnOkClick(); });
    else if (_btnObj)
        Engine::Log::Error("MessageLayer: PopupBgSmall/OkButton has no button");
}

void MessageLayer::OnDestroy() {
    if (_button) _button->onClick.RemoveListener(okListener_);
}

void MessageLayer::OnOkClick() { Engine::Destroy(gameObject()); }

void MessageLayer::SetMessage(const UIMessage& message) {
    if (_titleText) _titleText->text = message.title;
    if (_contentText) _contentText->text = message.content;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<MessageLayer>("HostFramework.MessageLayer");
    return true;
}();
}  // namespace

}  // namespace HostFramework
