#include "ui/input/PointerComponents.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/InputModule.h"
#include "engine/util/VectorColorJson.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/input/ComponentAccess.h"
#include "ui/styled/LinkText.h"

namespace HostFramework {

using namespace Engine::UI;

namespace {
void CallIfSet(const Lua::Function& f) {
    if (f) f.Call();
}
}  // namespace

ButtonAnimation* ButtonAnimation::Get(Engine::SceneObject* obj) { return GetOrAdd<ButtonAnimation>(obj); }

void ButtonAnimation::OnPointerDown(PointerEventData& e) {
    if (onDown) onDown.Call(&e);
}
void ButtonAnimation::OnPointerUp(PointerEventData& e) {
    if (onUp) onUp.Call(&e);
}
bool ButtonAnimation::HandlesEvent(EventKind kind) const { return kind == EventKind::PointerDown || kind == EventKind::PointerUp; }
void ButtonAnimation::OnEvent(EventKind kind, BaseEventData& data) {
    auto* p = dynamic_cast<PointerEventData*>(&data);
    if (!p) return;
    if (kind == EventKind::PointerDown) OnPointerDown(*p);
    if (kind == EventKind::PointerUp) OnPointerUp(*p);
}

void PressReleaseButton::OnPointerDown(PointerEventData& e) {
    Button::OnPointerDown(e);
    CallIfSet(onPointerDown);
}
void PressReleaseButton::OnPointerUp(PointerEventData& e) {
    Button::OnPointerUp(e);
    CallIfSet(onPointerUp);
}

void RegexEventHandler::Start() {
    if (!text) text = gameObject()->GetComponent<LinkText>();
    if (!text) {
        // Nothing to bind to: the handler stays idle rather than failing its first frame.
        Engine::Log::Warning("RegexEventHandler on " + gameObject()->name() + " has no link text");
        return;
    }
    Register();
}

void RegexEventHandler::Refresh() {
    LinkText* t = text.get();
    if (!t) {
        Engine::Log::Warning("RegexEventHandler on " + gameObject()->name() + " has no link text");
        return;
    }
    t->RemoveAllRegex();
    Register();
    t->SetVerticesDirty();
}

void RegexEventHandler::Register() {
    Engine::Ref<RegexEventHandler> self(this);
    text->AddRegex(Reg, color, [self](const std::string& matched) {
        // No handler: the click on the link is skipped.
        if (self && self->clickHandler) self->clickHandler.Call(matched);
    });
}

LifecycleListener* LifecycleListener::Get(Engine::SceneObject* obj) { return GetOrAdd<LifecycleListener>(obj); }
void LifecycleListener::Awake() { CallIfSet(onAwake); }
void LifecycleListener::OnEnable() { CallIfSet(onEnable); }
void LifecycleListener::Start() { CallIfSet(onStart); }
void LifecycleListener::OnDisable() { CallIfSet(onDisable); }
void LifecycleListener::OnDestroy() { CallIfSet(onDestroy); }
void LifecycleListener::OnBecameVisible() { CallIfSet(onBecameVisible); }
void LifecycleListener::OnBecameInvisible() { CallIfSet(onBecameInvisible); }
void LifecycleListener::OnTriggerEnter(Engine::Collider* other) {
    if (onTriggerEnter) onTriggerEnter.Call(other);
}
void LifecycleListener::OnTriggerExit(Engine::Collider* other) {
    if (onTriggerExit) onTriggerExit.Call(other);
}

void TestTouch::Update() {
    const int n = InputModule::Current().touchCount();
    if (n > 0) Engine::Log::Info("touch count " + std::to_string(n));
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ButtonAnimation>("HostFramework.ButtonAnimation");
    Engine::UI::SelectableFields(Engine::Types::Register<PressReleaseButton>("HostFramework.PressReleaseButton"));
    Engine::Types::Register<RegexEventHandler>("HostFramework.RegexEventHandler")
        .Field("text", &RegexEventHandler::text)
        .Field("Reg", &RegexEventHandler::Reg)
        .Field("color", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<RegexEventHandler&>(c).color = Engine::ReadColor(v);
        });
    Engine::Types::Register<LifecycleListener>("HostFramework.LifecycleListener");
    Engine::Types::Register<TestTouch>("HostFramework.TestTouch");
    return true;
}();

Lua::Registration reg([] {
    using B = ButtonAnimation;
    Lua::Class<B>("HostFramework.ButtonAnimation")
        .Base<Engine::Component>()
        .Static("Get", &B::Get)
        .Static("AddDown", &SetFunction<B, &B::onDown>)
        .Static("AddUp", &SetFunction<B, &B::onUp>)
        .Method("OnPointerDown", [](B& b, PointerEventData& e) { b.OnPointerDown(e); })
        .Method("OnPointerUp", [](B& b, PointerEventData& e) { b.OnPointerUp(e); })
        .Property("onDown", &B::onDown)
        .Property("onUp", &B::onUp);
    using P = PressReleaseButton;
    Lua::Class<P>("HostFramework.PressReleaseButton")
        .Base<Engine::Component>()
        .Method("OnPointerDown", [](P& b, PointerEventData& e) { b.OnPointerDown(e); })
        .Method("OnPointerUp", [](P& b, PointerEventData& e) { b.OnPointerUp(e); })
        .Property("onPointerDown", &P::onPointerDown)
        .Property("onPointerUp", &P::onPointerUp);
    using R = RegexEventHandler;
    Lua::Class<R>("HostFramework.RegexEventHandler")
        .Base<Engine::Component>()
        .Method("Refresh", &R::Refresh)
        .Property("text", [](R& r) { return r.text.get(); }, [](R& r, LinkText* t) { r.text = t; })
        .Property("Reg", &R::Reg)
        .Property("color", &R::color)
        .Property("clickHandler", &R::clickHandler);
    Lua::Class<LinkText>("HostFramework.LinkText").Base<Engine::Component>().Method("SetVerticesDirty", &LinkText::SetVerticesDirty);
    using L = LifecycleListener;
    Lua::Class<L>("HostFramework.LifecycleListener")
        .Base<Engine::Component>()
        .Static("Get", &L::Get)
        .Property("onAwake", &L::onAwake)
        .Property("onEnable", &L::onEnable)
        .Property("onStart", &L::onStart)
        .Property("onBecameInvisible", &L::onBecameInvisible)
        .Property("onBecameVisible", &L::onBecameVisible)
        .Property("onTriggerEnter", &L::onTriggerEnter)
        .Property("onTriggerExit", &L::onTriggerExit)
        .Property("onDisable", &L::onDisable)
        .Property("onDestroy", &L::onDestroy);
    Lua::Class<Engine::Collider>("Engine.Collider").Base<Engine::Component>().Property("isTrigger", &Engine::Collider::isTrigger);
});
}  // namespace

}  // namespace HostFramework
