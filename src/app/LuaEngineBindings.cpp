// The engine's own types as the scripts see them, with the few members a script needs to use
// what the host hands it: names, activity, hierarchy, lookup, instantiation, destruction,
// components, the clock, quitting and the persistent key-value store.
#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/App.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {

// Called by LuaManager::InitStart to keep this source's registration in the link; it has no work
// of its own.
void LinkEngineBindings() {}

namespace {
// Returns the first live component that has the named type or derives from it. Component order
// decides, so a derived component early in the list wins over an exact match further on. With none
// found the result is null.
Engine::Component* FindComponent(Engine::SceneObject& s, const std::string& type) {
    const Lua::ClassInfo* target = Lua::FindClass(type);
    for (auto& c : s.components()) {
        // A destroyed component can still be in the list and must not reach a script.
        if (c->IsDestroyed()) continue;
        if (c->TypeName() == type) return c.get();
        // Inheritance is judged by the script class records, so both types need one. Without a
        // record for the requested type, only an exact name matches.
        const Lua::ClassInfo* ci = Lua::FindClass(c->TypeName());
        if (target && ci && ci->DerivesFrom(target)) return c.get();
    }
    return nullptr;
}

Lua::Registration reg([] {
    using Engine::Component;
    using Engine::Object;
    using Engine::SceneObject;
    Lua::Class<Object>("Engine.Object")
        .Property("name", [](Object& o) { return o.name(); }, [](Object& o, std::string n) { o.setName(std::move(n)); })
        .Method("GetInstanceID", [](Object& o) { return o.InstanceId(); })
        .Static("Destroy", [](Object* o) { Engine::Destroy(o); })
        .Static("DestroyImmediate", [](Object* o) { Engine::DestroyImmediate(o); });
    Lua::Class<SceneObject>("Engine.SceneObject")
        .Base<Object>()
        .Static("Create", [](const std::string& name) { return SceneObject::Create(name); })
        .Static("Find", [](const std::string& name) { return Engine::Runtime::Current().FindObject(name); })
        .Static("Instantiate", [](const std::string& json) { return Engine::Types::Instantiate(nlohmann::json::parse(json)); })
        .Static("Instantiate",
                [](const std::string& json, SceneObject* parent) {
                    return Engine::Types::Instantiate(nlohmann::json::parse(json), parent);
                })
        .Property("activeSelf", [](SceneObject& s) { return s.activeSelf(); })
        .Property("activeInHierarchy", [](SceneObject& s) { return s.activeInHierarchy(); })
        .Method("SetActive", &SceneObject::SetActive)
        .Property("parent", [](SceneObject& s) { return s.parent(); }, [](SceneObject& s, SceneObject* p) { s.SetParent(p); })
        .Property("childCount", [](SceneObject& s) { return s.childCount(); })
        .Method("GetChild", [](SceneObject& s, int i) { return i >= 0 ? s.GetChild(size_t(i)) : nullptr; })
        .Method("Find", [](SceneObject& s, const std::string& path) { return s.Find(path); })
        .Method("GetComponent", [](SceneObject& s, const std::string& type) { return FindComponent(s, type); })
        .Method("AddComponent",
                [](SceneObject& s, const std::string& type) {
                    auto c = Engine::Types::Create(type);
                    if (!c) throw Engine::ArgumentError("no component type " + type);
                    return s.Attach(std::move(c), true);
                })
        .Method("DontDestroyOnLoad", &SceneObject::DontDestroyOnLoad);
    Lua::Class<Component>("Engine.Component")
        .Base<Object>()
        .Property("gameObject", [](Component& c) { return c.gameObject(); })
        .Property("enabled", [](Component& c) { return c.enabled(); }, [](Component& c, bool e) { c.setEnabled(e); });
    auto clock = [] { return &Engine::Runtime::Current().clock(); };
    Lua::StaticClass("Engine.Time")
        .StaticProperty("time", [clock] { return clock()->time; })
        .StaticProperty("deltaTime", [clock] { return clock()->deltaTime; })
        .StaticProperty("unscaledTime", [clock] { return clock()->unscaledTime; })
        .StaticProperty("unscaledDeltaTime", [clock] { return clock()->unscaledDeltaTime; })
        .StaticProperty("fixedDeltaTime", [clock] { return clock()->fixedDeltaTime; })
        .StaticProperty("realtimeSinceStartup", [clock] { return clock()->realtimeSinceStartup; })
        .StaticProperty("frameCount", [clock] { return clock()->frameCount; })
        .StaticProperty("timeScale", [clock] { return clock()->timeScale; }, [clock](double s) { clock()->SetTimeScale(s); });
    Lua::StaticClass("Engine.Application")
        .Static("Quit", [] { Engine::GetApp().Quit(); })
        .StaticProperty("platform", [] { return std::string(Engine::PlatformName(Engine::GetApp().platform)); })
        .StaticProperty("persistentDataPath", [] { return Engine::GetApp().persistentDataPath; });
    // Ints and floats are 32-bit: an integer beyond 32 bits is refused as an argument, a float keeps
    // what a 32-bit float holds (NaN stays NaN). A getter without a default answers 0, 0 or "".
    auto prefs = [] { return &Engine::GetPrefs(); };
    Lua::StaticClass("Engine.PlayerPrefs")
        .Static("GetInt",
                [prefs](const std::string& key, std::optional<int> fallback) { return prefs()->GetInt(key, fallback.value_or(0)); })
        .Static("SetInt", [prefs](const std::string& key, int value) { prefs()->SetInt(key, value); })
        .Static("GetFloat",
                [prefs](const std::string& key, std::optional<float> fallback) {
                    return prefs()->GetFloat(key, fallback.value_or(0.f));
                })
        .Static("SetFloat", [prefs](const std::string& key, float value) { prefs()->SetFloat(key, value); })
        .Static("GetString",
                [prefs](const std::string& key, std::optional<std::string> fallback) {
                    return prefs()->GetString(key, fallback.value_or(std::string()));
                })
        .Static("SetString", [prefs](const std::string& key, const std::string& value) { prefs()->SetString(key, value); })
        .Static("HasKey", [prefs](const std::string& key) { return prefs()->HasKey(key); })
        .Static("DeleteKey", [prefs](const std::string& key) { prefs()->DeleteKey(key); })
        .Static("DeleteAll", [prefs] { prefs()->DeleteAll(); })
        .Static("Save", [prefs] { prefs()->Save(); });
});
}  // namespace

}  // namespace HostFramework
