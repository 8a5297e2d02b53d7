#include "app/Facade.h"

#include "app/Controller.h"
#include "app/ScriptValue.h"
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "lua/Lua.h"

namespace HostFramework {

namespace {
uint64_t g_registryGeneration = 0;
Engine::Ref<Engine::SceneObject> m_GameManager;
}  // namespace

// The registry belongs to the engine runtime that holds the managers; a new runtime (a test) starts
// with an empty one.
std::map<std::string, Engine::Ref<Engine::Object>>& Facade::Managers() {
    static std::map<std::string, Engine::Ref<Engine::Object>> m_Managers;
    if (Engine::Runtime::Exists()) {
        uint64_t gen = Engine::Runtime::Current().generation();
        // With a stored value of 1 and a current generation of 2, the map and the cached scene
        // object are dropped together and 2 is stored, so the next access keeps what has been
        // registered since.
        if (gen != g_registryGeneration) {
            g_registryGeneration = gen;
            m_Managers.clear();
            m_GameManager.reset();
        }
    }
    return m_Managers;
}

// Null means either an unknown name or an entry whose object is destroyed; Registered tells the
// two apart.
Engine::Object* Facade::Lookup(const std::string& name) {
    auto& m = Managers();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

bool Facade::Registered(const std::string& name) { return Managers().count(name) > 0; }

// emplace leaves a taken name as it is, even when its object has been destroyed, so RemoveManager
// has to free the name before it can be bound again.
void Facade::AddManager(const std::string& name, Engine::Object* obj) { Managers().emplace(name, Engine::Ref<Engine::Object>(obj)); }

void Facade::RemoveManager(const std::string& name) {
    auto& m = Managers();
    auto it = m.find(name);
    if (it == m.end()) return;
    // Entries that are not components, or are already destroyed, fail the cast and are just
    // erased.
    if (auto* c = dynamic_cast<Engine::Component*>(it->second.get())) Engine::Destroy(c);
    m.erase(it);
}

// Forgets the managers without destroying their components, unlike RemoveManager.
void Facade::RemoveAllManger() { Managers().clear(); }

Engine::SceneObject* Facade::AppGameManager() {
    Managers();  // drops a cache of an older runtime
    // A failed search is not remembered, so an object named GameManager that is created later is
    // found by the next call.
    if (!m_GameManager) m_GameManager = Engine::Ref<Engine::SceneObject>(Engine::Runtime::Current().FindObject("GameManager"));
    return m_GameManager.get();
}

void Facade::InitFramework() {
    if (!m_controller) m_controller = &Controller::Instance();
}

void Facade::RegisterCommand(const std::string& name, CommandType commandType) {
    m_controller->RegisterCommand(name, std::move(commandType));
}
void Facade::RemoveCommand(const std::string& name) { m_controller->RemoveCommand(name); }
bool Facade::HasCommand(const std::string& name) { return m_controller->HasCommand(name); }

void Facade::RegisterMultiCommand(CommandType commandType, const std::vector<std::string>& names) {
    for (auto& n : names) RegisterCommand(n, commandType);
}

void Facade::RemoveMultiCommand(const std::vector<std::string>& names) {
    for (auto& n : names) RemoveCommand(n);
}

void Facade::SendMessageCommand(const std::string& name, std::any body) {
    Message message(name, std::move(body));
    m_controller->ExecuteCommand(message);
}

}  // namespace HostFramework

// ---- scripts ----

namespace HostFramework {

namespace {

std::vector<std::string> Names(const Lua::Table& names) {
    std::vector<std::string> out;
    lua_State* L = names.Push();
    if (!L) return out;
    const int t = lua_gettop(L);
    const size_t n = lua_objlen(L, t);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, t, int(i));
        size_t len = 0;
        // The type is tested first because lua_tolstring would also accept a number: the table
        // {"A", 5} ends with an error for message name 2.
        const char* s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &len) : nullptr;
        if (!s) {
            lua_settop(L, t - 1);
            throw Engine::ArgumentError("message name " + std::to_string(i) + " is not a text");
        }
        out.emplace_back(s, len);
        lua_pop(L, 1);
    }
    lua_settop(L, t - 1);
    return out;
}

}  // namespace

// Scripts name a command type by the full class name that LuaHelper.GetType gives. A class that is
// not a command makes no command object, so the controller drops the message.
CommandType Facade::ScriptCommandType(const std::string& typeName) {
    if (typeName == ControllerCommandTypeName) return CommandTypeOf<ControllerCommand>();
    return [] { return std::unique_ptr<ICommand>(); };
}

static Lua::Registration reg([] {
    using F = Facade;
    Lua::Class<Facade>("HostFramework.Facade")
        .Method("AddManager", [](F& f, const std::string& name, Engine::Object* obj) { f.AddManager(name, obj); })
        .Method("RemoveManager", &F::RemoveManager)
        .Method("RemoveAllManger", &F::RemoveAllManger)
        .Method("RegisterCommand",
                [](F& f, const std::string& name, const std::string& type) { f.RegisterCommand(name, F::ScriptCommandType(type)); })
        .Method("RemoveCommand", [](F& f, const std::string& name) { f.RemoveCommand(name); })
        .Method("HasCommand", [](F& f, const std::string& name) { return f.HasCommand(name); })
        .Method("RegisterMultiCommand",
                [](F& f, const std::string& type, Lua::Table names) {
                    // Names runs before the registration, so a table with a bad entry registers no
                    // command at all.
                    f.RegisterMultiCommand(F::ScriptCommandType(type), Names(names));
                })
        .Method("RemoveMultiCommand", [](F& f, Lua::Table names) { f.RemoveMultiCommand(Names(names)); })
        .Method("SendMessageCommand", [](F& f, const std::string& name) { f.SendMessageCommand(name); })
        .Method("SendMessageCommand",
                [](F& f, const std::string& name, Lua::Value body) { f.SendMessageCommand(name, ScriptValue::FromScript(body)); })
        .Property("AppGameManager", [](F& f) { return f.AppGameManager(); });
});

}  // namespace HostFramework
