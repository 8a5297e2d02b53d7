#pragma once
// The small pointer components the scripts add to objects: press and release forwarding, a button
// with press and release delegates, script links in rich text, and lifecycle forwarding.
#include <string>

#include "engine/scene/Collider.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandler.h"
#include "engine/util/Color.h"
#include "lua/Ref.h"

namespace HostFramework {

class LinkText;

// Forwards pointer down and up only.
class ButtonAnimation : public Engine::Component, public Engine::UI::EventHandler {
    ENGINE_TYPE_NAME("HostFramework.ButtonAnimation")
public:
    Lua::Function onDown;
    Lua::Function onUp;
    static ButtonAnimation* Get(Engine::SceneObject* obj);
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    bool HandlesEvent(Engine::UI::EventKind kind) const override;
    void OnEvent(Engine::UI::EventKind kind, Engine::UI::BaseEventData& data) override;
};

// A button that also calls a delegate on press and on release; its click stays the button's.
class PressReleaseButton : public Engine::UI::Button {
    ENGINE_TYPE_NAME("HostFramework.PressReleaseButton")
public:
    Lua::Function onPointerDown;
    Lua::Function onPointerUp;
    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
};

// Makes the spans of its link text that match `Reg` coloured links that call `clickHandler`.
class RegexEventHandler : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.RegexEventHandler")
public:
    Engine::Ref<LinkText> text;
    std::string Reg = "https?://(?:[!-~]+\\.)+[!-~]+";
    Engine::Color color{0.f, 0.f, 0.f, 0.f};
    Lua::Function clickHandler;

    void Start() override;
    void Refresh();

private:
    void Register();
};

class LifecycleListener : public Engine::Component, public Engine::PhysicsCallbacks {
    ENGINE_TYPE_NAME("HostFramework.LifecycleListener")
public:
    Lua::Function onAwake;
    Lua::Function onEnable;
    Lua::Function onStart;
    Lua::Function onBecameInvisible;
    Lua::Function onBecameVisible;
    Lua::Function onTriggerEnter;
    Lua::Function onTriggerExit;
    Lua::Function onDisable;
    Lua::Function onDestroy;

    static LifecycleListener* Get(Engine::SceneObject* obj);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};

// Logs the touch count every frame while a finger is down; for trying input by hand.
class TestTouch : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.TestTouch")
public:
    void Update() override;
};

}  // namespace HostFramework
